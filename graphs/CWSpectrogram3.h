// The spectrogram store of the graph's spectrogram views: a rolling history of lines (one
// per analysis frame, one value per frequency bin, bin 0 lowest) of magnitudes in unit
// decibels (0 at -120 dB and below, 1 at 0 dB, above 1 beyond), the phases as received and
// an unwrapped copy of them, with the ColorMap4 through which the magnitudes are shown.
//
// The displays read it as a float image (row j = bin j, column i = line i, oldest first)
// and the colour map's 4,096-entry R, G, B, A table. With a positive capacity the store is
// pre-filled with silent lines and keeps at most that many; 0 or less means no limit.
// Every stored line holds exactly GetHeight() values: longer inputs are decimated to it,
// shorter ones ignored.
//
// No lock of its own: the graph reads it only during a frame, under the plug-in mutex,
// which a writer on the audio thread holds as well. AddLine allocates nothing once the
// history is full; the colour-map operations, dumps and loaders allocate.
#pragma once

#include "graphs/ColorMap4.h"
#include "graphs/SpectrogramLines.h"
#include "platform/base/WDL_TypedBuf.h"

#include <cstdint>

struct PixmapPixels;

class CWSpectrogram3
{
public:
  static constexpr int kNumColorMaps = 13;
  static constexpr double kMinDb = -120.0;

  CWSpectrogram3(int height, int maxLines);
  virtual ~CWSpectrogram3();
  CWSpectrogram3(const CWSpectrogram3&) = delete;
  CWSpectrogram3& operator=(const CWSpectrogram3&) = delete;

  // Presets 0..12; any other number builds preset 0.
  void SelectColorMap(int preset);
  void SetRange(double range);
  void SetContrast(double contrast);
  void SetFrequencyWarp(bool enabled, double factor);
  void SetUnwrapAcrossLines(bool on);
  void SetUnwrapAlongBins(bool on);

  // Empties the histories; sizes, flags and colour map stay.
  void Reset();
  // Reset, new sizes, and silent lines for a positive capacity (counted as added).
  void ResetSize(int height, int maxLines);

  int GetNumLines() const { return mLines.NumLines(); }
  int GetMaxLines() const { return mLines.Capacity(); }
  int GetHeight() const { return mLines.Height(); }
  uint64_t GetTotalLinesAdded() const { return mLinesAdded; }

  void AddLine(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases);
  // Line index (0 = oldest) of the magnitudes and the received phases; false, outputs
  // untouched, when out of range.
  bool GetLine(int index, WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& phases) const;

  // width * height floats: out[j * width + i] = min(magnitude of line i at bin j, 1) for
  // the lines and bins that fit both the store and the given size, 0 elsewhere. The colour
  // map takes the current range and contrast first (baked only when they changed).
  void GetImageDataFloat(int width, int height, float* out);
  void GetColorMapImageData(WDL_TypedBuf<unsigned char>& out) const;
  const ColorMap4* GetColorMap() const { return mColorMap; }

  double MaxUnwrappedPhase(const SpectrogramLineList& lines) const { return mLines.MaxUnwrappedPhase(lines); }
  void PhaseDerivatives(SpectrogramLineList& lines) const { mLines.PhaseDerivatives(lines); }
  static void UnwrapLine(WDL_TypedBuf<double>& line);
  const SpectrogramLineQueue& UnwrappedPhases() const { return mLines.UnwrappedPhases(); }

  void SavePPM8(const char* name) const { SavePPM(name, 255); }
  void SavePPM16(const char* name) const { SavePPM(name, 65535); }
  void SavePPM(const char* name, int maxValue) const;
  void SavePPM32(const char* name) const;
  void SaveTxt(const char* name) const;

  static CWSpectrogram3* LoadPPM8(const char* name);
  static CWSpectrogram3* LoadPPM16(const char* name);
  static CWSpectrogram3* LoadPPM32(const char* name);
  // Take the images and release them.
  static CWSpectrogram3* FromPixmap(PixmapPixels* image, bool sixteenBit);
  static CWSpectrogram3* FromPixmapPair(PixmapPixels* magnitudes, PixmapPixels* phases);

private:
  void FillWithSilence();

  double mRange = 0.0;
  double mContrast = 0.5;
  bool mWarpEnabled = false;
  double mWarpFactor = 1.0;
  SpectrogramLines mLines;
  uint64_t mLinesAdded = 0;
  ColorMap4* mColorMap = nullptr;
};
