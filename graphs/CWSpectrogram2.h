// The earlier, self-contained spectrogram history: a rolling history of columns (one per
// analysis frame, one value per frequency bin) of the magnitudes exactly as received, the
// phases and an unwrapped copy of the phases, turned on the processor into a 32-bit RGBA
// image (bytes R, G, B, A; row j = bin j, column i = column i, oldest first) through a
// red-to-magenta ColorMap2, with the unwrapped phase or its derivative laid over the
// magnitudes as a white glow. History handling, unwrapping, dumps and loaders are those of
// CWSpectrogram3; the unwrapped history grows only while an unwrap flag is set.
//
// Used by one thread at a time. GetImageDataRGBA rebakes two 65,536-entry tables and copies
// the unwrapped history on every call: for occasional images, never for every frame.
#pragma once

#include "graphs/ColorMap2.h"
#include "graphs/SpectrogramLines.h"
#include "platform/base/WDL_TypedBuf.h"

struct PixmapPixels;

class CWSpectrogram2
{
public:
  static constexpr double kWarpFactor = 3.0;

  CWSpectrogram2(int height, int maxColumns);
  virtual ~CWSpectrogram2();
  CWSpectrogram2(const CWSpectrogram2&) = delete;
  CWSpectrogram2& operator=(const CWSpectrogram2&) = delete;

  // Stored only; they reach the map when an image is made.
  void SetRange(double range) { mRange = range; }
  void SetContrast(double contrast) { mContrast = contrast; }
  void SetFrequencyWarp(bool on) { mWarpEnabled = on; }
  void SetDisplayMagnitudes(bool on) { mDisplayMagnitudes = on; }
  void SetDisplayPhaseDerivative(bool on) { mDisplayPhaseDerivative = on; }
  void SetUnwrapAcrossLines(bool on) { mLines.SetUnwrapAcrossLines(on); }
  void SetUnwrapAlongBins(bool on) { mLines.SetUnwrapAlongBins(on); }

  void Reset() { mLines.Reset(); }
  int GetNumColumns() const { return mLines.NumLines(); }
  int GetMaxColumns() const { return mLines.Capacity(); }
  int GetHeight() const { return mLines.Height(); }

  void AddColumn(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases);
  bool GetColumn(int index, WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& phases) const
  {
    return mLines.GetLine(index, magnitudes, phases);
  }
  // width * height * 4 bytes; pixels outside the columns and bins that fit stay 0.
  void GetImageDataRGBA(int width, int height, unsigned char* out);
  const ColorMap2* GetColorMap() const { return mColorMap; }
  const SpectrogramLineQueue& UnwrappedPhases() const { return mLines.UnwrappedPhases(); }

  double MaxUnwrappedPhase(const SpectrogramLineList& lines) const { return mLines.MaxUnwrappedPhase(lines); }
  void PhaseDerivatives(SpectrogramLineList& lines) const { mLines.PhaseDerivatives(lines); }

  void SavePPM8(const char* name) const;
  void SavePPM16(const char* name) const;
  void SavePPM32(const char* name) const;
  void SaveTxt(const char* name) const;

  static CWSpectrogram2* LoadPPM8(const char* name);
  static CWSpectrogram2* LoadPPM16(const char* name);
  static CWSpectrogram2* LoadPPM32(const char* name);
  static CWSpectrogram2* FromPixmap(PixmapPixels* image, bool sixteenBit);
  static CWSpectrogram2* FromPixmapPair(PixmapPixels* magnitudes, PixmapPixels* phases);

private:
  void FillWithSilence();

  double mRange = 0.0;
  double mContrast = 0.5;
  bool mWarpEnabled = false;
  bool mDisplayMagnitudes = true;
  bool mDisplayPhaseDerivative = false;
  SpectrogramLines mLines;
  ColorMap2* mColorMap = nullptr;
};
