// The debug dumps of the spectrogram stores and their loaders.
//
// The image dumps are binary PPM files ("P6") in the debug folder, the form the PPM readers
// take, so that every dump loads again: a maximum of 255 or 65535 and 16-bit samples
// big-endian. Rows run from the highest bin down to bin 0, one pixel per line, oldest line
// first. The 8- and 16-bit dumps write red = M x the fourth root of the magnitude and
// green = M x the phase, both truncated and limited to 0..M (a PPM holds no negative
// sample, so phases outside 0..1 do not come back); the 32-bit dump is a pair of 16-bit
// images whose red and green samples are the low and the high half of the 32 bits of each
// value as a float, which come back exactly. The text dumps go to the share folder, one
// text line per spectrogram line.
//
// A file that cannot be created is skipped without a report. A loader whose reader gives
// no image, or gives a pair of images of different sizes, returns null. Not for the audio
// thread: everything here allocates.
#pragma once

#include "dsp/DebugFiles.h"
#include "graphs/SpectrogramLines.h"

#include <functional>

namespace SpectrogramDumps
{
typedef std::function<void(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases)> LineSink;

// Nothing for an empty history.
void SavePPM(const char* name, int maxValue, const SpectrogramLineQueue& magnitudes, const SpectrogramLineQueue& phases);
// name + "-magns.ppm" and name + "-phases.ppm"; nothing for an empty history.
void SavePPM32(const char* name, const SpectrogramLineQueue& magnitudes, const SpectrogramLineQueue& phases);
// name + "-magns" and name + "-phases" in the share folder, values "%g " for bins 0 to
// height - 1; an empty history gives two empty files.
void SaveTxt(const char* name, const SpectrogramLineQueue& magnitudes, const SpectrogramLineQueue& phases, int height);

// The debug folder's file name through the 8-bit or the 16-bit reader; null on failure.
PixmapPixels* Read(const char* name, bool words);
// name + "-magns.ppm" and name + "-phases.ppm" through the 16-bit reader; false (both
// null) unless both read and have the same size.
bool ReadPair(const char* name, PixmapPixels** magnitudes, PixmapPixels** phases);
void Free(PixmapPixels* image);

// One line per image column, left to right, bin j from row (height - 1 - j): magnitude
// (red / M)^4, phase green / M. False when the image lacks the samples of that depth.
bool DecodePixmap(const PixmapPixels& image, bool sixteenBit, const LineSink& addLine);
// As DecodePixmap with the 32-bit values of the pair; false for sizes that differ.
bool DecodePixmapPair(const PixmapPixels& magnitudes, const PixmapPixels& phases, const LineSink& addLine);

// Shared by both stores' loaders: a new store of the image's height, filled by its own
// line operation; the image is released. Null for a null image or one that does not decode.
template <class Store>
Store* StoreFromPixmap(PixmapPixels* image, bool sixteenBit,
                       void (Store::*add)(const WDL_TypedBuf<double>&, const WDL_TypedBuf<double>&))
{
  if (!image) return nullptr;
  Store* store = new Store(image->height, -1);
  if (!DecodePixmap(*image, sixteenBit, [&](const WDL_TypedBuf<double>& m, const WDL_TypedBuf<double>& p) { (store->*add)(m, p); }))
  {
    delete store;
    store = nullptr;
  }
  Free(image);
  return store;
}

template <class Store>
Store* StoreFromPixmapPair(PixmapPixels* magnitudes, PixmapPixels* phases,
                           void (Store::*add)(const WDL_TypedBuf<double>&, const WDL_TypedBuf<double>&))
{
  Store* store = nullptr;
  if (magnitudes && phases)
  {
    store = new Store(magnitudes->height, -1);
    if (!DecodePixmapPair(*magnitudes, *phases,
                          [&](const WDL_TypedBuf<double>& m, const WDL_TypedBuf<double>& p) { (store->*add)(m, p); }))
    {
      delete store;
      store = nullptr;
    }
  }
  Free(magnitudes);
  Free(phases);
  return store;
}
} // namespace SpectrogramDumps
