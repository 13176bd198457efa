// Fades and crossfades over a range of a buffer, smoothing (kernels, sliding minimum and
// maximum, blending with the previous frame, pairwise averaging), envelopes from peaks or
// from a smoothed magnitude, local extremes and differences, the delay between two peaks,
// and a few scalar operations.
//
// A ramp over the normalised range [start, end] of n values with scale s is 0 before
// s start, rises linearly to 1 at s end and stays 1. Output buffers come first except in
// the envelopes (PeakEnvelope, SignedSmoothEnvelope, SmoothedAbsEnvelope), LocalMaxima,
// LocalMinima, FirstDifference and the crossfades into an array, which take the output
// after their inputs. Operations that work from a copy use per-thread scratch, so they
// allocate only while it grows. A second operand shorter than the first makes an
// operation do nothing.
#pragma once

#include "dsp/DspTypes.h"
#include "platform/base/WDL_TypedBuf.h"

#include <cstdint>
#include <vector>

namespace DspUtils
{
// Fades and crossfades -----------------------------------------------------------------------

// values *= u (fade in) or 1 - u (fade out), ramp scale n - 1.
void FadeArray(double* values, int n, bool fadeIn, double start, double end);
void FadeBuffer(WDL_TypedBuf<double>& buffer, bool fadeIn, double start, double end);
// x[i] *= 1 - (i - first) / (last - first) over first .. last, clipped to the buffer.
void FadeOutRange(WDL_TypedBuf<double>& buffer, int first, int last);
// out[i] := a (1 - u) + b u for i < count(a), ramp scale count(a) - 1.
void CrossfadeRange(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double* out, double start, double end);
// As CrossfadeRange with w := from + u (to - from), ramp scale count(a).
void CrossfadeRangeMapped(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double* out, double start,
                          double end, double from, double to);
// In place on a for the indices in [from n, to n): towards b (aToB) or back to a.
void CrossfadeSection(WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, bool aToB, double start, double end,
                      double from, double to);
// a fades into b within the first half and back within the second, symmetrically.
void CrossfadeHalves(WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double start, double end);
void CrossfadeHalvesArrays(double* a, const double* b, int n, double start, double end);
// x <= 0: (1, 1 + x); x > 0: (1 - x, 1).
void CrossfadeGains(double* gainA, double* gainB, double x);

// Smoothing --------------------------------------------------------------------------------------

// out[i] := sum kernel[j] in[i + j - m / 2] over the indices inside in, divided by the
// kernel sum when it exceeds 0.001.
void KernelSmooth(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, const WDL_TypedBuf<double>& kernel);
void KernelSmoothInPlace(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& kernel);
// Minimum (maximum) over the width values from i - width / 2, clipped to the buffer; 1e16
// (-1e16) where the window holds no value.
void MinFilter(WDL_TypedBuf<double>& buffer, int width);
void MaxFilter(WDL_TypedBuf<double>& buffer, int width);
// current := current (1 - t) + previous t, then previous := current; nothing when the
// counts differ.
void SmoothWithPrevious(WDL_TypedBuf<double>& current, WDL_TypedBuf<double>& previous, double t);
void SmoothListsWithPrevious(ChannelBuffers& current, ChannelBuffers& previous, double t);
// current := max(current, previous) t + current (1 - t), then previous := current.
void SmoothMaxWithPrevious(WDL_TypedBuf<double>& current, WDL_TypedBuf<double>& previous, double t);
// Halves the resolution levels - 1 times by pair averages, then interpolates back.
void SmoothByPairAveraging(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, int levels);

// Envelopes, extremes and differences ----------------------------------------------------------

// An envelope through the peaks of |x| between the first and the last zero crossing.
void PeakEnvelope(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out, bool extendEnd);
// Replaces every run of values at or below the threshold by a linear ramp between the
// values above it.
void FillGapsLinear(WDL_TypedBuf<double>& buffer, bool extendEnd, double threshold);
// As FillGapsLinear with the threshold as the start of a leading run and as the value
// used when the buffer holds none above it.
void FillGapsFromThreshold(WDL_TypedBuf<double>& buffer, bool extendEnd, double threshold);
// PeakEnvelope of the signed, twice-smoothed |in| (window count * factor, at least 2).
// out is left as it was when the smoother cannot run.
void SignedSmoothEnvelope(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out, bool extendEnd, double factor);
// Twice-smoothed |in| (window count * factor, at least 2) brought to the input's peak.
// out is left as it was when the smoother cannot run.
void SmoothedAbsEnvelope(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out, double factor);
// out[i] := in[i] where it is above both neighbours (0 beyond the ends), else 0.
void LocalMaxima(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out);
void LocalMaximaInPlace(WDL_TypedBuf<double>& buffer);
// out[i] := in[i] where it is below both neighbours (fill beyond the ends), else fill.
void LocalMinima(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out, double fill);
// out[0] := 0, out[i] := in[i] - in[i - 1]; nothing for an empty input.
void FirstDifference(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out);
void FirstDifferenceInPlace(WDL_TypedBuf<double>& buffer);
// ArgMax(b) - ArgMax(a), rounded to a multiple of step when step >= 2; 0 when either
// buffer has no maximum.
int PeakDelay(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, int step);

// Scalars ----------------------------------------------------------------------------------------

// Real roots of a x^2 + b x + c: (-b - sqrt D) / 2a and (sqrt D - b) / 2a; the count is
// returned (one, the linear root, when a = 0 and b is not).
int SolveQuadratic(double roots[2], double a, double b, double c);
// step for x < step, else step * round(x / step) with halves up; x for step 0.
double RoundToMultiple(double x, double step);
// Euclid's algorithm on reals, to 0.001.
double Gcd(double a, double b);
// Gcd folded over the list; 0 for an empty list.
double GcdOfList(const std::vector<double>& values);
// Planar distance, the root taken in single precision.
double Distance(const double p[2], const double q[2]);

// Exchanges bits 0-7 and 16-23 of n 32-bit pixels.
void SwapRedBluePixels(uint32_t* pixels, int n);
// The same over a bitmap of the imaging kit (anything with PixelData, PixelWidth,
// PixelHeight and RowStride), row by row so that a sub-bitmap's neighbours stay as they
// are. A template, so that this layer needs none of the kit's headers.
template <class Bitmap>
void SwapRedBlue(Bitmap* bitmap)
{
  if (!bitmap) return;
  auto* p = bitmap->PixelData();
  const int w = bitmap->PixelWidth();
  const int h = bitmap->PixelHeight();
  const int stride = bitmap->RowStride();
  if (!p || w <= 0 || h <= 0 || stride < w) return;
  static_assert(sizeof(*p) == 4, "32-bit pixels");
  for (int y = 0; y < h; y++) SwapRedBluePixels(reinterpret_cast<uint32_t*>(p + (long long)y * stride), w);
}
} // namespace DspUtils
