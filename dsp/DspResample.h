// Shortening a curve for display (peaks, waveform extremes, skipping), resampling to
// another length by linear interpolation, and interpolation between buffers, spectra and
// the points of a table.
//
// A decimation factor in (0, 1) is the fraction of the values that remains: the output
// holds count(in) * factor values, truncated. A factor of 0, a negative one or one that is
// not a number keeps nothing. The in-place forms work from per-thread copies, so they
// allocate only while those grow.
#pragma once

#include "dsp/DspTypes.h"
#include "platform/base/WDL_TypedBuf.h"

namespace DspUtils
{
// Decimation ---------------------------------------------------------------------------------

// Per output value the value of largest magnitude since the previous one, with its sign.
// An empty input leaves out unchanged; a factor >= 1 copies.
void DecimatePeaks(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor);
// Per output value the running minimum or maximum, following the waveform's sign.
void DecimateWaveform(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor);
// Every s-th value, s := 1 / factor truncated (in[0] repeated for a factor above 1).
void DecimateBySkipping(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor);
void DecimatePeaksInPlace(WDL_TypedBuf<double>& buffer, double factor);
void DecimateWaveformInPlace(WDL_TypedBuf<double>& buffer, double factor);
void DecimateBySkippingInPlace(WDL_TypedBuf<double>& buffer, double factor);
// Halves a copy of in with DecimateWaveform while it holds more than twice the target
// count(in) * factor, then brings it to the target. A factor >= 1 copies; one that keeps
// nothing empties out.
void DecimateWaveformByHalving(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor);
// count := count / step, value j := old value j * step; nothing for a step < 1.
void DecimateByStep(WDL_TypedBuf<double>& buffer, int step);

// Resampling to n values by linear interpolation (step (c - 1) / n) -----------------------------

// out made n long (zero padded), then filled; an input of fewer than two values fills
// nothing. Nothing for a negative n.
void ResampleLinear(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, int n);
void ResampleLinearInPlace(WDL_TypedBuf<double>& buffer, int n);
// As ResampleLinearInPlace with the old last value kept as the last value.
void ResampleLinearKeepLast(WDL_TypedBuf<double>& buffer, int n);

// Interpolation (t = 0 gives the first operand) -------------------------------------------------

double Interpolate(double a, double b, double t);
// out := a (1 - t) + b t, sized to a.
void InterpolateBuffers(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double t);
void InterpolateSpectra(WDL_TypedBuf<ComplexBin>& out, const WDL_TypedBuf<ComplexBin>& a, const WDL_TypedBuf<ComplexBin>& b,
                        double t);
void InterpolateArrays(double* out, const double* a, const double* b, int n, double t);
// Between the corners 0 and 2, and 1 and 3, by tx; then between those by ty.
void InterpolateBilinear(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double> corners[4], double tx, double ty);
// out[i] := mean of element i over the buffers (sized to the first); nothing for an empty
// list or a buffer shorter than the first.
void AverageOfBuffers(WDL_TypedBuf<double>& out, const ChannelBuffers& list);

// Tables of points -------------------------------------------------------------------------

struct Point
{
  double x;
  double y;
};

// k := the index before the first element larger than x (0 below the table), with
// *fraction the position in [xs[k], xs[k + 1]]; -1 when no element is larger.
int FindSegment(const WDL_TypedBuf<double>& xs, double* fraction, double x);
// Linear interpolation in the table; at or above the last point the value is ys[0].
double InterpolateSorted(const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys, double x);
// The same after sorting copies of the points by x.
double InterpolateUnsorted(const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys, double x);
// Sorts the points (xs[i], ys[i]) by x, ys taken as 0 where null or short; ys receives
// count(xs) sorted values when given.
void SortPairs(WDL_TypedBuf<double>& xs, WDL_TypedBuf<double>* ys);
bool ComparePointsByX(const Point& a, const Point& b);
} // namespace DspUtils
