// Conversions between FFT bins and frequencies, and resamplings of a spectrum onto
// non-linear frequency axes: base-10 logarithmic, exponential with a curvature, mel.
//
// Index k of a magnitude spectrum stands for k * hzPerBin. The warps keep the input's
// count, read it by linear interpolation and leave an output entry as it was where the
// interpolation would need a value outside the input; out may be the input itself. A
// size, rate or axis span that is 0 (or negative where a length is meant) never divides:
// the operation returns its neutral value or does nothing, as noted.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

namespace DspUtils
{
// Bins and frequencies ---------------------------------------------------------------------

// bin * sampleRate / bufferSize; -1 when bin > bufferSize / 2 or bufferSize <= 0.
double BinToFrequency(int bin, int bufferSize, double sampleRate);
// bin * sampleRate / (2 nBins); -1 when bin > nBins or nBins <= 0.
double BinToFrequencyOfHalf(int bin, int nBins, double sampleRate);
// The bin below freq (rounded to 10 decimals before truncating); *fraction := the position
// between that bin and the next. 0 (fraction 0) for a sample rate <= 0.
int FrequencyToBin(int bufferSize, double* fraction, double freq, double sampleRate);
// out[i] := i * sampleRate / (2 nBins), nBins values.
void BinFrequencies(WDL_TypedBuf<double>& out, int nBins, double sampleRate);
// *hzPerBin := sampleRate / (0.5 n), *maxHz := (0.5 n - 1) sampleRate / n; both 0 for n <= 0.
void HalfSpectrumSpacing(double* hzPerBin, double* maxHz, int n, double sampleRate);
// Smallest power of two >= n; 1 for n <= 1; 2^30 for anything above it.
int RoundUpPowerOfTwo(int n);

// Base-10 logarithmic axis from 1 Hz to top = (n - 1) hzPerBin ---------------------------------

void WarpToLog10Axis(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double hzPerBin);
// The reverse warp; the frequencies below 1 Hz, whose positions would be negative, keep 0.
void UnwarpLog10Axis(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double hzPerBin);
// n hzPerBin log10(bin hzPerBin) / log10((n - 1) hzPerBin); 0 when the axis has no span.
double Log10WarpedFrequency(int bin, int n, double hzPerBin);
// round(log10(bin hzPerBin) / log10((n / 2) hzPerBin) (n / 2)) in 0 .. n / 2 - 1, or n / 2
// above that.
int BinToLog10Bin(int bin, int n, double hzPerBin);

// Exponential axis with curvature k (k = 0 is the straight line) -----------------------------

// (e^(x k) - 1) / (e^k - 1): 0..1 onto 0..1.
double ExpWarp(double x, double k);
// n ExpWarp(x / n, k); 0 for n = 0.
double ExpWarpScaled(double x, double n, double k);
// The inverse of ExpWarpScaled; 0 for n = 0.
double ExpUnwarpScaled(double x, double n, double k);
// In place: buffer[i] := old[ExpWarp(i / n, k) n], nearest lower sample.
void WarpExponential(WDL_TypedBuf<double>& buffer, double k);

// Mel scale --------------------------------------------------------------------------------------

double HzToMel(double f);
double MelToHz(double m);
// out sized to count(in) and filled with fill, then warped onto a mel axis.
void WarpToMel(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double hzPerBin, double fill);
void UnwarpFromMel(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double hzPerBin, double fill);
// The frequency of a mel bin of a half spectrum of n / 2 bins.
double MelBinToHz(int n, double bin, double hzPerBin);
int BinToMelBin(int bin, int n, double hzPerBin);
double BinToMelPosition(int n, double bin, double hzPerBin);
double HzToMelBin(int n, double freq, double hzPerBin);
// mel(freq) / mel((n / 2) hzPerBin), not limited; 0 when the axis has no span.
double HzToMelPosition(int n, double freq, double hzPerBin);
} // namespace DspUtils
