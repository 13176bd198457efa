/*
 * Bakes a two-colour table and answers lookups from it. The constructor and both setters end in
 * Bake, so the table always matches the current members.
 */
#include "graphs/ColorMap2.h"

#include "graphs/ColorMapTable.h"

ColorMap2::ColorMap2(const unsigned char color1[4], const unsigned char color2[4]) : mTable(4096)
{
  for (int k = 0; k < 4; k++)
  {
    mColor1[k] = color1[k];
    mColor2[k] = color2[k];
  }
  Bake();
}

ColorMap2::~ColorMap2() {}

void ColorMap2::Bake()
{
  const double contrast = ColorMapCurve::UsableContrast(mContrast);
  mEntryCount = ColorMapTable::Fill(mTable, kEntries, [&](int, double t) {
    // The range alone picks the hue, while contrast and range together set the brightness. At t =
    // 0.5 with default settings tr is 0.707 and cr 0.794: a byte blended from 0 to 255 becomes
    // 180, then 142.
    const double tr = ColorMapCurve::Range(t, mRange);
    const double cr = ColorMapCurve::Range(ColorMapCurve::Contrast(t, contrast), mRange);
    uint32_t word = 0;
    for (int k = 0; k < 4; k++)
    {
      int c = ColorMapCurve::BlendByte(mColor1[k], mColor2[k], tr);
      // Byte 3, the alpha, is blended but not darkened.
      if (k < 3) c = int(c * cr);
      word |= uint32_t(c) << (8 * k);
    }
    return word;
  });
  mEntries = mEntryCount ? static_cast<int32_t*>(mTable.Get()) : nullptr;
}

void ColorMap2::SetRange(double x)
{
  mRange = ColorMapCurve::StoredRange(x);
  Bake();
}

void ColorMap2::SetContrast(double x)
{
  mContrast = x;
  Bake();
}

void ColorMap2::Lookup(int32_t* out, double t) const
{
  if (out) *out = int32_t(ColorMapTable::Lookup(mTable, t));
}

void ColorMap2::SavePPM(const char* name) const { ColorMapTable::SavePPM(name, mTable); }
