/*
 * Stores analysis lines as unit-decibel magnitudes with their phases and serves them as a float
 * image beside a baked colour table. AddLine is the way in: mLines prepares the line, the
 * magnitudes are converted in place, and the result is appended and counted. The colour map works
 * apart from this path, since stored values are never coloured here; GetImageDataFloat only keeps
 * its range and contrast current. The constructor and ResetSize both pre-fill through AddLine,
 * which is why the line counter needs care.
 */
#include "graphs/CWSpectrogram3.h"

#include "dsp/DspSpectral.h"
#include "graphs/SpectrogramDumps.h"

#include <algorithm>
#include <cstring>

namespace
{
struct ColorStop
{
  double position;
  int r, g, b;
};

// Only the first count stops are meaningful; the rest of the array is zero-filled. A preset with
// more than 11 stops needs a larger array.
struct ColorPreset
{
  int count;
  ColorStop stops[11];
};

// Each preset's positions rise from 0 to 1. ColorMap4 does not sort stops and blends between
// neighbours, so a new preset must keep this order and cover both ends.
const ColorPreset kPresets[CWSpectrogram3::kNumColorMaps] = {
  {5, {{0, 0, 0, 0}, {0.25, 68, 22, 68}, {0.5, 32, 122, 190}, {0.75, 172, 212, 250}, {1, 255, 255, 255}}},
  {5, {{0, 32, 42, 26}, {0.25, 66, 108, 60}, {0.5, 98, 150, 82}, {0.75, 166, 206, 148}, {1, 255, 255, 255}}},
  {3, {{0, 0, 0, 0}, {0.5, 128, 128, 128}, {1, 255, 255, 255}}},
  {5, {{0, 0, 0, 0}, {0.2, 0, 150, 150}, {0.5, 0, 255, 255}, {0.8, 255, 0, 255}, {1, 255, 255, 255}}},
  {3, {{0, 0, 0, 0}, {0.25, 0, 255, 0}, {1, 255, 0, 0}}},
  {11,
   {{0, 0, 0, 128},
    {0.1, 0, 0, 246},
    {0.2, 0, 77, 255},
    {0.3, 0, 177, 255},
    {0.4, 38, 255, 209},
    {0.5, 125, 255, 122},
    {0.6, 206, 255, 40},
    {0.7, 255, 200, 0},
    {0.8, 255, 100, 0},
    {0.9, 241, 8, 0},
    {1, 132, 0, 0}}},
  {4, {{0, 0, 0, 0}, {0.25, 0, 255, 255}, {0.75, 255, 128, 0}, {1, 255, 228, 130}}},
  {5, {{0, 0, 0, 0}, {0.25, 22, 35, 68}, {0.5, 190, 90, 32}, {0.75, 250, 220, 96}, {1, 255, 255, 255}}},
  {5, {{0, 4, 6, 19}, {0.25, 58, 61, 126}, {0.5, 67, 126, 184}, {0.75, 73, 173, 208}, {1, 232, 251, 252}}},
  {5, {{0, 4, 35, 53}, {0.25, 90, 61, 154}, {0.5, 185, 97, 125}, {0.75, 245, 136, 71}, {1, 233, 246, 88}}},
  {9,
   {{0, 255, 48, 80},
    {0.114, 255, 112, 0},
    {0.212, 255, 245, 0},
    {0.318, 115, 255, 0},
    {0.416, 0, 255, 26},
    {0.581, 0, 255, 246},
    {0.787, 25, 0, 255},
    {0.935, 231, 0, 255},
    {1, 255, 0, 195}}},
  {6, {{0, 51, 51, 153}, {0.15, 2, 148, 250}, {0.286, 37, 111, 109}, {0.494, 253, 254, 152}, {0.743, 128, 92, 84}, {1, 255, 255, 255}}},
  {6, {{0, 0, 0, 0}, {0.2, 143, 0, 0}, {0.337, 236, 0, 0}, {0.535, 255, 116, 0}, {0.706, 255, 234, 0}, {1, 255, 255, 255}}},
};
} // namespace

CWSpectrogram3::CWSpectrogram3(int height, int maxLines) : mLines(height, maxLines)
{
  SelectColorMap(0);
  if (maxLines > 0) FillWithSilence();
  // The silent lines went through AddLine and were counted, so the counter is cleared again. A new
  // store therefore reports 0 lines added, whereas ResetSize leaves its silent lines in the count.
  mLinesAdded = 0;
}

CWSpectrogram3::~CWSpectrogram3() { delete mColorMap; }

void CWSpectrogram3::SelectColorMap(int preset)
{
  if (preset < 0 || preset >= kNumColorMaps) preset = 0;
  // The old map dies here, so a pointer obtained earlier from GetColorMap must not be used after a
  // preset change.
  delete mColorMap;
  mColorMap = new ColorMap4(true);
  const ColorPreset& p = kPresets[preset];
  for (int i = 0; i < p.count; i++) mColorMap->AddStop(p.stops[i].r, p.stops[i].g, p.stops[i].b, 255, p.stops[i].position);
  mColorMap->SetRange(mRange);
  mColorMap->SetContrast(mContrast);
  // Needed even after the two setters: they skip the rebuild when the value equals the new map's
  // default, so with range 0 and contrast 0.5 nothing would have been baked yet.
  mColorMap->Bake();
}

void CWSpectrogram3::SetRange(double range)
{
  // The unscaled value is kept because SelectColorMap and GetImageDataFloat hand it to the map
  // again; the map does its own limiting and scaling.
  mRange = range;
  mColorMap->SetRange(range);
  mColorMap->Bake();
}

void CWSpectrogram3::SetContrast(double contrast)
{
  mContrast = contrast;
  mColorMap->SetContrast(contrast);
  mColorMap->Bake();
}

void CWSpectrogram3::SetFrequencyWarp(bool enabled, double factor)
{
  // Read by AddLine when a line arrives, so a change affects later lines and leaves the stored
  // ones as they are.
  mWarpEnabled = enabled;
  mWarpFactor = factor;
}

void CWSpectrogram3::SetUnwrapAcrossLines(bool on) { mLines.SetUnwrapAcrossLines(on); }

void CWSpectrogram3::SetUnwrapAlongBins(bool on) { mLines.SetUnwrapAlongBins(on); }

void CWSpectrogram3::Reset()
{
  mLines.Reset();
  mLinesAdded = 0;
}

void CWSpectrogram3::ResetSize(int height, int maxLines)
{
  // Must come before the fill: it zeroes the counter, and the silent lines are then counted from
  // there.
  Reset();
  mLines.SetSizes(height, maxLines);
  if (maxLines > 0) FillWithSilence();
}

void CWSpectrogram3::FillWithSilence()
{
  WDL_TypedBuf<double> zeros;
  zeros.Resize(GetHeight());
  if (zeros.GetSize() > 0) std::memset(zeros.Get(), 0, sizeof(double) * size_t(zeros.GetSize()));
  for (int i = 0; i < GetMaxLines(); i++) AddLine(zeros, zeros);
  mLines.CopyPhasesToUnwrapped();
}

void CWSpectrogram3::AddLine(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases)
{
  if (!mLines.Prepare(magnitudes, phases, mWarpEnabled, mWarpFactor)) return;
  // Has to sit between Prepare and Append: it rewrites the prepared copy, which Append then
  // stores, and the caller's buffers stay unchanged.
  DspUtils::ToUnitDecibelsInPlace(mLines.PreparedMagnitudes(), 1e-15, kMinDb);
  // Passing true extends the unwrapped history with every accepted line, whatever the unwrap flags
  // say, unlike CWSpectrogram2.
  mLines.Append(true);
  mLinesAdded++;
}

bool CWSpectrogram3::GetLine(int index, WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& phases) const
{
  return mLines.GetLine(index, magnitudes, phases);
}

void CWSpectrogram3::GetImageDataFloat(int width, int height, float* out)
{
  mColorMap->SetRange(mRange);
  mColorMap->SetContrast(mContrast);
  if (!out || width <= 0 || height <= 0) return;
  std::memset(out, 0, sizeof(float) * size_t(width) * size_t(height));
  const SpectrogramLineQueue& lines = mLines.Magnitudes();
  // Counting starts at the oldest line, so an image narrower than the history leaves out the
  // newest lines.
  const int columns = std::min(width, lines.Size());
  const int rows = std::min(height, GetHeight());
  for (int i = 0; i < columns; i++)
  {
    const WDL_TypedBuf<double>& line = lines[i];
    const int n = std::min(rows, line.GetSize());
    for (int j = 0; j < n; j++) out[size_t(j) * size_t(width) + size_t(i)] = float(std::min(line.Get()[j], 1.0));
  }
}

void CWSpectrogram3::GetColorMapImageData(WDL_TypedBuf<unsigned char>& out) const { mColorMap->GetTable(out); }

void CWSpectrogram3::UnwrapLine(WDL_TypedBuf<double>& line) { DspUtils::MakePhasesMonotonic(line); }

void CWSpectrogram3::SavePPM(const char* name, int maxValue) const
{
  SpectrogramDumps::SavePPM(name, maxValue, mLines.Magnitudes(), mLines.Phases());
}

void CWSpectrogram3::SavePPM32(const char* name) const
{
  SpectrogramDumps::SavePPM32(name, mLines.Magnitudes(), mLines.Phases());
}

void CWSpectrogram3::SaveTxt(const char* name) const
{
  SpectrogramDumps::SaveTxt(name, mLines.Magnitudes(), mLines.Phases(), GetHeight());
}

CWSpectrogram3* CWSpectrogram3::LoadPPM8(const char* name) { return FromPixmap(SpectrogramDumps::Read(name, false), false); }

CWSpectrogram3* CWSpectrogram3::LoadPPM16(const char* name) { return FromPixmap(SpectrogramDumps::Read(name, true), true); }

CWSpectrogram3* CWSpectrogram3::LoadPPM32(const char* name)
{
  PixmapPixels *magnitudes, *phases;
  // On failure neither pointer is used, and the caller gets null.
  if (!SpectrogramDumps::ReadPair(name, &magnitudes, &phases)) return nullptr;
  return FromPixmapPair(magnitudes, phases);
}

CWSpectrogram3* CWSpectrogram3::FromPixmap(PixmapPixels* image, bool sixteenBit)
{
  return SpectrogramDumps::StoreFromPixmap<CWSpectrogram3>(image, sixteenBit, &CWSpectrogram3::AddLine);
}

CWSpectrogram3* CWSpectrogram3::FromPixmapPair(PixmapPixels* magnitudes, PixmapPixels* phases)
{
  return SpectrogramDumps::StoreFromPixmapPair<CWSpectrogram3>(magnitudes, phases, &CWSpectrogram3::AddLine);
}
