// A colour map of two colours: entry i blends the low and the high colour at the entry's
// value after the range control, and darkens the blend by the contrast curve. The map never
// reorders bytes: entry byte k comes from byte k of the two colours, so the owner picks the
// byte order by how it lays out the colours. The table always has 65,536 entries.
//
// Owned by its spectrogram history and used by one thread at a time. Every SetRange and
// SetContrast rebakes (65,536 entries; allocates only the first time): not for a per-frame
// path.
#pragma once

#include "platform/base/WDL_HeapBuf.h"

#include <cstdint>

class ColorMap2
{
public:
  ColorMap2(const unsigned char color1[4], const unsigned char color2[4]);
  virtual ~ColorMap2();
  ColorMap2(const ColorMap2&) = delete;
  ColorMap2& operator=(const ColorMap2&) = delete;

  void SetRange(double x);
  void SetContrast(double x);
  // The entry of t (limited to 0..1), truncated.
  void Lookup(int32_t* out, double t) const;
  void SavePPM(const char* name) const;

  int64_t EntryCount() const { return mEntryCount; }
  const int32_t* Entries() const { return mEntries; }

  static constexpr int kEntries = 65536;

private:
  void Bake();

  unsigned char mColor1[4];
  unsigned char mColor2[4];
  double mRange = 0.0; // 0.996 times the value set
  double mContrast = 0.5;
  WDL_HeapBuf mTable;
  int64_t mEntryCount = 0;
  int32_t* mEntries = nullptr;
};
