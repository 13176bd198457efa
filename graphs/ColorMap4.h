// A colour map of any number of stops: each entry of its baked table is the blend of the
// two neighbouring stops around the entry's value after the contrast curve and the range
// control (ColorMapTable.h). With glOrder the table has 4,096 entries laid out R, G, B, A in
// memory (a one-row RGBA texture for the spectrogram displays), otherwise 65,536 entries
// packed 0xAARRGGBB.
//
// The map is owned by its spectrogram store and used by one thread at a time. AddStop does
// not rebuild the table; SetRange and SetContrast rebuild it only when the value changed
// (1e-15); Bake always rebuilds and allocates.
#pragma once

#include "platform/base/WDL_HeapBuf.h"
#include "platform/base/WDL_TypedBuf.h"

#include <cstdint>
#include <vector>

class ColorMap4
{
public:
  explicit ColorMap4(bool glOrder);
  virtual ~ColorMap4();
  ColorMap4(const ColorMap4&) = delete;
  ColorMap4& operator=(const ColorMap4&) = delete;

  // Stops keep their insertion order (never sorted); later pairs win on a shared boundary.
  void AddStop(int r, int g, int b, int a, double position);
  void Bake();
  void SetRange(double x);
  void SetContrast(double x);
  // The entry of t (limited to 0..1), truncated; 0 before the first Bake.
  void Lookup(uint32_t* out, double t) const;
  // out := the table's bytes (entries * 4).
  void GetTable(WDL_TypedBuf<unsigned char>& out) const;
  void SavePPM(const char* name) const;

  uint64_t EntryCount() const { return mEntryCount; }
  const uint32_t* Entries() const { return mEntries; }
  bool GlOrder() const { return mGlOrder; }

  static constexpr int kGlEntries = 4096;
  static constexpr int kPackedEntries = 65536;

private:
  std::vector<uint32_t> mStopColors;  // 0xAARRGGBB
  std::vector<double> mStopPositions;
  double mRange = 0.0;                // 0.996 times the value set
  double mContrast = 0.5;
  WDL_HeapBuf mTable;
  uint64_t mEntryCount = 0;
  uint32_t* mEntries = nullptr;
  bool mGlOrder;
};
