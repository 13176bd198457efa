// Stateless operations on sample buffers, spectra and plain arrays: levels, decibels,
// silence tests, fills and resizes, polar form and the frequency-axis helpers.
//
// Output buffers come first and are resized by the callee, keeping the head of their
// old contents; elements added by growth are undefined unless stated. Nothing here
// allocates once the output buffers have reached their working size, takes a lock or
// keeps state, so every function is safe on the audio thread.
#pragma once

#include "dsp/DspStatistics.h"
#include "dsp/DspTypes.h"
#include "platform/base/WDL_TypedBuf.h"

#include <cmath>

namespace DspUtils
{
// A sample or a bin component is silent when |x| <= this.
constexpr double kSilenceThreshold = 1e-16;
// 20 / ln 10: dB = ln|x| * kDbPerNeper.
constexpr double kDbPerNeper = 8.685889638065037;
// ln 10 / 20: amplitude = exp(dB * kNeperPerDb).
constexpr double kNeperPerDb = 0.1151292546497;
// Sizes that depend on the sample rate scale by max(1, round(rate / this)).
constexpr double kReferenceSampleRate = 44100.0;

// Decibels and normalised positions ------------------------------------------------

// The amplitude of a level in dB, exp(dB * kNeperPerDb): the one place it is written.
inline double DecibelsToAmplitude(double db)
{
  return std::exp(db * kNeperPerDb);
}

// 20 log10 |x| when |x| > eps, else floorDb (NaN gives floorDb too).
double ValueToDecibels(double x, double eps, double floorDb);
// out[i] := ValueToDecibels(in[i], eps, floorDb); out may be in.
void ToDecibels(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double eps, double floorDb);
// (dB(x) - minDb) / (maxDb - minDb), dB of |x| < 1e-16 taken as minDb; not clamped.
double DbPosition(double x, double minDb, double maxDb);
// Normalised position on a linear axis [min, max] -> position on the log axis.
double LinearToLogPosition(double t, double min, double max);
// Normalised position on the log axis [min, max] -> position on the linear axis.
double LogToLinearPosition(double t, double min, double max);

// Silence tests (true for empty operands) --------------------------------------------

bool IsSilent(const WDL_TypedBuf<double>& b);
bool IsSilentSpectrum(const WDL_TypedBuf<ComplexBin>& s);
bool AreChannelsSilent(const ChannelBuffers& channels);

// Mono mix: out := (left + right) * 0.5, sized to left; a copy of left when right is
// empty; empty when left is; untouched when both are. out may be left. A right channel
// shorter than left is treated as padded with zeros.
void MixToMono(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& left, const WDL_TypedBuf<double>& right);

// Fills and resizes ----------------------------------------------------------------

void ZeroFill(WDL_TypedBuf<double>& b);
void ZeroFillSpectrum(WDL_TypedBuf<ComplexBin>& s);
// Keeps the first min(old, n) samples; growth adds zeros. Negative n does nothing.
void ResizeZeroPadded(WDL_TypedBuf<double>& b, int n);
// count := n, every sample := value.
void ResizeAndFill(WDL_TypedBuf<double>& b, int n, double value);
// Keeps existing bins; growth adds (0, 0). Negative n does nothing.
void ResizeSpectrumZeroPadded(WDL_TypedBuf<ComplexBin>& s, int n);
// count := count / 2, keeping the first half.
void KeepFirstHalfSpectrum(WDL_TypedBuf<ComplexBin>& s);
// Removes the first n samples; n >= count empties the buffer; n <= 0 does nothing.
void DropFront(WDL_TypedBuf<double>& b, int n);

// In-place arithmetic -----------------------------------------------------------------

void AddConstant(WDL_TypedBuf<double>& b, double c);
// out := in + c, sized to in (out may be in).
void AddConstant(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double c);
void ScaleBy(WDL_TypedBuf<double>& b, double f);

// Magnitude and phase form ------------------------------------------------------------

// magnitudes[i] := |s[i]|, phases[i] := atan2(im, re); both sized to s.
void SpectrumToPolar(WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& phases, const WDL_TypedBuf<ComplexBin>& s);
// s[i] := m e^(i p); nothing when the two counts differ.
void PolarToSpectrum(WDL_TypedBuf<ComplexBin>& s, const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases);
// Rebuilds the upper half of a real signal's spectrum: bin N/2 := 0, bin N/2 + k :=
// conj(bin N/2 - k); bins below N/2 untouched; nothing for fewer than 4 bins.
void MirrorConjugateHalf(WDL_TypedBuf<ComplexBin>& s);

// Frequency axis ----------------------------------------------------------------------

// *hzPerBin := sampleRate / bufferSize, *maxHz := (bufferSize / 2) * *hzPerBin;
// both 0 for a buffer size <= 0. Null pointers are skipped.
void BinSpacing(double* hzPerBin, double* maxHz, int bufferSize, double sampleRate);
// size * max(1, round(sampleRate / 44100)), halves away from zero.
int ScaleSizeForRate(int size, double sampleRate);
// Resamples a curve on a linear axis onto a log axis with the same ends; entries whose
// interpolation lies outside the input keep their earlier value.
void WarpToLogAxis(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double axisMin, double axisMax);
// The same warp in two steps, for a caller that warps many curves onto one axis: the
// positions (in input entries) that WarpToLogAxis interpolates at for n entries, then the
// interpolation at them, giving WarpToLogAxis's values bit for bit.
void LogAxisPositions(WDL_TypedBuf<double>& positions, int n, double axisMin, double axisMax);
void WarpAtPositions(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, const WDL_TypedBuf<double>& positions);
// Shortens a curve by factor (0..1), keeping max(floor, group maximum) per group.
void DecimateMaxima(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor, double floor);

// Paths -------------------------------------------------------------------------------

// The part behind the last '/', pointing into path; path itself when it has none.
const char* FileNamePart(const char* path);
} // namespace DspUtils
