/*
 * Turns a list of colour stops into a baked table. AddStop only collects; Bake runs each entry's
 * value through contrast and range, finds the stops around it and blends their bytes. Stops added
 * after a bake show up only at the next one, and the setters may skip theirs when the value is
 * unchanged.
 */
#include "graphs/ColorMap4.h"

#include "graphs/ColorMapTable.h"

#include <cmath>

namespace
{
int StopByte(uint32_t word, int k) { return int((word >> (8 * k)) & 0xff); }
} // namespace

ColorMap4::ColorMap4(bool glOrder) : mTable(4096), mGlOrder(glOrder) {}

ColorMap4::~ColorMap4() {}

void ColorMap4::AddStop(int r, int g, int b, int a, double position)
{
  // Masking wraps rather than limits: 256 becomes 0, so callers should pass 0..255.
  const uint32_t word = (uint32_t(a & 0xff) << 24) + (uint32_t(r & 0xff) << 16) + (uint32_t(g & 0xff) << 8) + uint32_t(b & 0xff);
  mStopColors.push_back(word);
  mStopPositions.push_back(position);
}

void ColorMap4::Bake()
{
  const double contrast = ColorMapCurve::UsableContrast(mContrast);
  const size_t stops = mStopPositions.size();
  // Declared outside the lambda on purpose: an entry whose value lies between no two stops repeats
  // the colour left here by the entry before it.
  int ch[4] = {0, 0, 0, 0}; // blue, green, red, alpha: the byte order of the stop words
  const int n = mGlOrder ? kGlEntries : kPackedEntries;
  mEntryCount = uint64_t(ColorMapTable::Fill(mTable, n, [&](int i, double t) {
    const double h = ColorMapCurve::Range(ColorMapCurve::Contrast(t, contrast), mRange);
    bool found = false;
    for (size_t j = 0; j + 1 < stops; j++)
    {
      const double p0 = mStopPositions[j], p1 = mStopPositions[j + 1];
      if (!(p0 <= h && h <= p1)) continue;
      // With stops at 0 and 0.5, h = 0.125 gives m = 0.25. Two stops at the same position would
      // divide by zero, so the first one's colour is taken. The loop runs on after a match, which
      // lets a later pair overwrite it.
      const double m = (p1 > p0) ? (h - p0) / (p1 - p0) : 0.0;
      for (int k = 0; k < 4; k++)
        ch[k] = ColorMapCurve::BlendByte(StopByte(mStopColors[j], k), StopByte(mStopColors[j + 1], k), m);
      found = true;
    }
    if (!found && i == 0 && stops > 0)
    {
      // No previous entry to repeat: the nearest stop.
      size_t nearest = 0;
      for (size_t j = 1; j < stops; j++)
        if (std::fabs(mStopPositions[j] - h) < std::fabs(mStopPositions[nearest] - h)) nearest = j;
      for (int k = 0; k < 4; k++) ch[k] = StopByte(mStopColors[nearest], k);
    }
    const uint32_t b = uint32_t(ch[0]), g = uint32_t(ch[1]), r = uint32_t(ch[2]), a = uint32_t(ch[3]);
    return mGlOrder ? (r | g << 8 | b << 16 | a << 24) : (b | g << 8 | r << 16 | a << 24);
  }));
  mEntries = mEntryCount ? static_cast<uint32_t*>(mTable.Get()) : nullptr;
}

void ColorMap4::SetRange(double x)
{
  x = ColorMapCurve::StoredRange(x);
  // mRange holds the scaled value, so x is scaled before comparing. The early return keeps
  // repeated calls with the same setting, as from GetImageDataFloat, from rebaking.
  if (std::fabs(mRange - x) < 1e-15) return;
  mRange = x;
  Bake();
}

void ColorMap4::SetContrast(double x)
{
  if (std::fabs(mContrast - x) < 1e-15) return;
  mContrast = x;
  Bake();
}

void ColorMap4::Lookup(uint32_t* out, double t) const
{
  if (out) *out = ColorMapTable::Lookup(mTable, t);
}

void ColorMap4::GetTable(WDL_TypedBuf<unsigned char>& out) const
{
  out.Set(static_cast<const unsigned char*>(mTable.Get()), mTable.GetSize());
}

void ColorMap4::SavePPM(const char* name) const { ColorMapTable::SavePPM(name, mTable); }
