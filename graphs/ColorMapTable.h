// What the two colour maps share: the mapping of an entry index to a value through the
// contrast curve and the range control, the lookup of a value in a baked table, and the
// text PPM dump of a table. A `ColorMapTable` is a WDL_HeapBuf of packed 32-bit colours
// indexed by a value 0..1 times (entries - 1).
//
// Range and contrast arrive as the owner's knob values. Both are clamped before use so that
// no divisor of the range mapping and no exponent of the contrast curve reaches 0: the range
// is stored as 0.996 x with x limited to -1..1 (so 1 - range and 1 + range stay >= 0.004),
// the contrast is limited to 0..0.999 (the exponent 1 / ((1 - contrast) 3) stays finite).
// No lock, no thread of its own; baking allocates.
#pragma once

#include "platform/base/WDL_HeapBuf.h"

#include <cstdint>

namespace ColorMapCurve
{
constexpr double kRangeScale = 0.996;
constexpr double kMaxContrast = 0.999;

// 0.996 x, x first limited to -1..1.
double StoredRange(double x);
// contrast limited to 0..kMaxContrast.
double UsableContrast(double contrast);
// t^(1 / ((1 - contrast) 3)).
double Contrast(double t, double contrast);
// v / (1 - range) for range > 0, else (v + range) / (1 + range); limited to 0..1, then
// square-rooted.
double Range(double v, double range);
// The byte of a (1 - m) + b m, truncated and limited to 0..255. Written a + (b - a) m, so
// that equal bytes blend to themselves exactly (255 stays 255 at every m).
int BlendByte(int a, int b, double m);
} // namespace ColorMapCurve

namespace ColorMapTable
{
// Resizes the table to n entries and sets entry i to entryOf(i, t = i / n). Returns the
// entry count: n, or 0 (an empty table) when memory ran out.
template <class EntryOf>
int Fill(WDL_HeapBuf& table, int n, EntryOf entryOf)
{
  uint32_t* entries = static_cast<uint32_t*>(table.Resize(n * 4));
  if (!entries)
  {
    table.Resize(0);
    return 0;
  }
  for (int i = 0; i < n; i++) entries[i] = entryOf(i, double(i) / n);
  return n;
}

// The entry (int)((count - 1) t) with t limited to 0..1; 0 for a table not yet baked.
uint32_t Lookup(const WDL_HeapBuf& table, double t);
// "P3", the entry count and 1, 255, then per entry its memory bytes 0, 1 and 2, each
// entry followed by an empty line. Nothing for an empty table or a file that cannot be
// created in the debug folder.
void SavePPM(const char* name, const WDL_HeapBuf& table);
} // namespace ColorMapTable
