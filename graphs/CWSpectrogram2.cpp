/*
 * Keeps columns of magnitudes and phases and paints them into a caller's byte image. AddColumn
 * passes a column to mLines, which owns the histories. Range and contrast wait in members until
 * GetImageDataRGBA pushes them into the colour map, looks the magnitudes up there and adds the
 * phase glow. Saving and loading go through SpectrogramDumps, which is given AddColumn as the way
 * to fill a new object.
 */
#include "graphs/CWSpectrogram2.h"

#include "graphs/SpectrogramDumps.h"

#include <algorithm>
#include <cstring>

CWSpectrogram2::CWSpectrogram2(int height, int maxColumns) : mLines(height, maxColumns)
{
  // Laid out B, G, R, A: red at the low end, magenta at the high end.
  const unsigned char low[4] = {0, 0, 255, 255};
  const unsigned char high[4] = {255, 0, 255, 255};
  mColorMap = new ColorMap2(low, high);
  FillWithSilence();
}

CWSpectrogram2::~CWSpectrogram2() { delete mColorMap; }

void CWSpectrogram2::FillWithSilence()
{
  WDL_TypedBuf<double> zeros;
  zeros.Resize(GetHeight());
  if (zeros.GetSize() > 0) std::memset(zeros.Get(), 0, sizeof(double) * size_t(zeros.GetSize()));
  for (int i = 0; i < GetMaxColumns(); i++) AddColumn(zeros, zeros);
  // With both unwrap flags off the loop above extends only the other histories, so this copy is
  // what brings the unwrapped one level with the phases.
  mLines.CopyPhasesToUnwrapped();
}

void CWSpectrogram2::AddColumn(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases)
{
  if (!mLines.Prepare(magnitudes, phases, mWarpEnabled, kWarpFactor)) return;
  mLines.Append(mLines.UnwrapAcrossLines() || mLines.UnwrapAlongBins());
}

void CWSpectrogram2::GetImageDataRGBA(int width, int height, unsigned char* out)
{
  // Done before the argument check, so even a call with a null out brings the map behind
  // GetColorMap up to date.
  mColorMap->SetRange(mRange);
  mColorMap->SetContrast(mContrast);
  if (!out || width <= 0 || height <= 0) return;
  std::memset(out, 0, size_t(width) * size_t(height) * 4);

  const bool across = mLines.UnwrapAcrossLines(), along = mLines.UnwrapAlongBins();
  SpectrogramLineList p;
  mLines.UnwrappedPhases().ToList(p);
  if (mDisplayPhaseDerivative) mLines.PhaseDerivatives(p);
  const double c = mLines.MaxUnwrappedPhase(p);
  double e = 0.0;
  if (across || along)
  {
    // Derivatives get a fixed gain. Plain phases are scaled by their maximum: c = 40 gives e =
    // 0.025, so a phase of 40 reaches full white. A maximum of 0 or less falls back to 1, which
    // avoids a division by zero.
    if (mDisplayPhaseDerivative) e = across ? 0.001 : 0.01;
    else e = c > 0.0 ? 1.0 / c : 1.0;
  }

  const SpectrogramLineQueue& magnitudes = mLines.Magnitudes();
  const int columns = std::min(width, magnitudes.Size());
  const int rows = std::min(height, GetHeight());
  for (int i = 0; i < columns; i++)
  {
    const WDL_TypedBuf<double>& column = magnitudes[i];
    for (int j = std::min(rows, column.GetSize()) - 1; j >= 0; j--)
    {
      unsigned char* px = out + 4 * (size_t(j) * size_t(width) + size_t(i));
      int32_t m = 0;
      // With magnitudes off m stays 0, so the glow starts from black.
      if (mDisplayMagnitudes) mColorMap->Lookup(&m, column.Get()[j]);
      const int b0 = m & 0xff, b1 = (m >> 8) & 0xff, b2 = (m >> 16) & 0xff;
      if (!across && !along)
      {
        if (!mDisplayMagnitudes) continue;
        // The map's words are laid out B, G, R, A, so byte 2 is red and goes first.
        px[0] = (unsigned char)b2;
        px[1] = (unsigned char)b1;
        px[2] = (unsigned char)b0;
        px[3] = 255;
        continue;
      }
      // The unwrapped list can be shorter than the magnitudes, because it grows only under an
      // unwrap flag; a missing value means no glow.
      const double phase = (size_t(i) < p.size() && j < p[size_t(i)].GetSize()) ? p[size_t(i)].Get()[j] : 0.0;
      const double o = std::min(1.0, phase * e);
      // The magnitude colour lifted towards white by o (from black without magnitudes).
      auto lifted = [o](int byte) { return (unsigned char)std::max(0, std::min(255, int(byte + 255 * o))); };
      // A byte of 100 with o = 0.5 gives 227. A negative phase makes o negative and darkens
      // instead, hence the lower limit of 0.
      px[0] = lifted(b2);
      px[1] = lifted(b1);
      px[2] = lifted(b0);
      px[3] = 255;
    }
  }
}

void CWSpectrogram2::SavePPM8(const char* name) const
{
  SpectrogramDumps::SavePPM(name, 255, mLines.Magnitudes(), mLines.Phases());
}

void CWSpectrogram2::SavePPM16(const char* name) const
{
  SpectrogramDumps::SavePPM(name, 65535, mLines.Magnitudes(), mLines.Phases());
}

void CWSpectrogram2::SavePPM32(const char* name) const
{
  SpectrogramDumps::SavePPM32(name, mLines.Magnitudes(), mLines.Phases());
}

void CWSpectrogram2::SaveTxt(const char* name) const
{
  SpectrogramDumps::SaveTxt(name, mLines.Magnitudes(), mLines.Phases(), GetHeight());
}

CWSpectrogram2* CWSpectrogram2::LoadPPM8(const char* name) { return FromPixmap(SpectrogramDumps::Read(name, false), false); }

CWSpectrogram2* CWSpectrogram2::LoadPPM16(const char* name) { return FromPixmap(SpectrogramDumps::Read(name, true), true); }

CWSpectrogram2* CWSpectrogram2::LoadPPM32(const char* name)
{
  PixmapPixels *magnitudes, *phases;
  if (!SpectrogramDumps::ReadPair(name, &magnitudes, &phases)) return nullptr;
  return FromPixmapPair(magnitudes, phases);
}

CWSpectrogram2* CWSpectrogram2::FromPixmap(PixmapPixels* image, bool sixteenBit)
{
  return SpectrogramDumps::StoreFromPixmap<CWSpectrogram2>(image, sixteenBit, &CWSpectrogram2::AddColumn);
}

CWSpectrogram2* CWSpectrogram2::FromPixmapPair(PixmapPixels* magnitudes, PixmapPixels* phases)
{
  return SpectrogramDumps::StoreFromPixmapPair<CWSpectrogram2>(magnitudes, phases, &CWSpectrogram2::AddColumn);
}
