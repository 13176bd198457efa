/*
 * Supplies the curves that shape a colour map's entries, and reads or dumps the finished table.
 * Owners limit their settings with StoredRange and UsableContrast first, since Contrast and Range
 * divide without checking.
 */
#include "graphs/ColorMapTable.h"

#include "dsp/DebugFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ColorMapCurve
{
double StoredRange(double x)
{
  if (!(x > -1.0)) x = -1.0; // NaN too
  if (x > 1.0) x = 1.0;
  return kRangeScale * x;
}

double UsableContrast(double contrast)
{
  if (!(contrast > 0.0)) return 0.0;
  return std::min(contrast, kMaxContrast);
}

// Contrast 0.5 gives the exponent 0.667 and lifts middle values; above 2/3 the exponent exceeds 1
// and they sink.
double Contrast(double t, double contrast) { return std::pow(t, 1.0 / ((1.0 - contrast) * 3.0)); }

double Range(double v, double range)
{
  // A stored range of 0.5 doubles v, so everything from 0.5 up saturates; -0.5 sends everything
  // below 0.5 to 0.
  double r = (range > 0.0) ? v / (1.0 - range) : (v + range) / (1.0 + range);
  r = std::max(0.0, std::min(1.0, r));
  return std::sqrt(r);
}

int BlendByte(int a, int b, double m)
{
  const double v = a + (b - a) * m;
  if (!(v > 0.0)) return 0;
  return v >= 255.0 ? 255 : int(v);
}
} // namespace ColorMapCurve

namespace ColorMapTable
{
uint32_t Lookup(const WDL_HeapBuf& table, double t)
{
  const int count = table.GetSize() / 4;
  if (count <= 0) return 0;
  // Written as a negation so that NaN also becomes 0 and cannot reach the index.
  if (!(t > 0.0)) t = 0.0;
  if (t > 1.0) t = 1.0;
  // Truncation means only t = 1 reaches the last entry; with 4,096 entries t = 0.5 reads entry
  // 2047.
  return static_cast<const uint32_t*>(table.Get())[int((count - 1) * t)];
}

void SavePPM(const char* name, const WDL_HeapBuf& table)
{
  const int count = table.GetSize() / 4;
  if (count <= 0) return;
  FILE* f = DebugFiles::Open(name, "w");
  if (!f) return;
  std::fprintf(f, "P3\n%d %d\n%d\n", count, 1, 255);
  const unsigned char* bytes = static_cast<const unsigned char*>(table.Get());
  for (int i = 0; i < count; i++)
  {
    const unsigned char* e = bytes + 4 * i;
    std::fprintf(f, "%d %d %d\n", e[0], e[1], e[2]);
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}
} // namespace ColorMapTable
