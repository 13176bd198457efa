/*
 * Shortens and resamples arrays of doubles, and interpolates between buffers, spectra and the
 * points of a table. A function that cannot read and write the same buffer compares the two
 * addresses and hands over to its in-place twin, which copies the data into a per-thread buffer
 * and calls back with two distinct ones. Outputs are sized first and the size is checked before
 * writing, so a failed allocation ends the call early. The table lookups meet in FindSegment,
 * which needs ascending x values; InterpolateUnsorted sorts its points before going there.
 */
#include "dsp/DspResample.h"

#include "dsp/DspConversions.h"
#include "dsp/DspUtils.h"

#include <algorithm>
#include <cmath>

namespace DspUtils
{
namespace
{
// The checks shared by the peak and waveform decimations: false when the caller is done
// (empty input, or a copy for a factor >= 1); otherwise out holds m zero-padded values.
bool PrepareDecimation(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor, int* m)
{
  const int count = in.GetSize();
  if (count == 0) return false;
  if (factor >= 1.0)
  {
    if (&out != &in) out.Set(in.Get(), count);
    return false;
  }
  *m = ScaledCount(count, factor);
  ResizeZeroPadded(out, *m);
  return out.GetSize() == *m && *m > 0;
}
} // namespace

void DecimatePeaks(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor)
{
  int m = 0;
  if (&out == &in)
  {
    DecimatePeaksInPlace(out, factor);
    return;
  }
  if (!PrepareDecimation(out, in, factor, &m)) return;
  const int count = in.GetSize();
  const double* x = in.Get();
  double* y = out.Get();
  // acc gains factor per input and an output falls due when it reaches 1. Keeping the remainder
  // spreads uneven groups: with factor 0.375, 8 inputs give 3 outputs from groups of 3, 3 and 2
  // values.
  double acc = 0.0;
  double run = 0.0;
  int j = 0;
  for (int i = 0; i < count && j < m; i++)
  {
    // The strict comparison keeps the first of equal magnitudes and passes over NaN, which
    // compares false.
    if (std::fabs(x[i]) > std::fabs(run)) run = x[i];
    acc += factor;
    if (acc >= 1.0)
    {
      y[j++] = run;
      acc -= 1.0;
      run = 0.0;
    }
  }
}

void DecimateWaveform(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor)
{
  int m = 0;
  if (&out == &in)
  {
    DecimateWaveformInPlace(out, factor);
    return;
  }
  if (!PrepareDecimation(out, in, factor, &m)) return;
  const int count = in.GetSize();
  const double* x = in.Get();
  double* y = out.Get();
  double lo = x[0], hi = x[0];
  double last = 0.0;
  // With last at 0 and crossed set, the first output is the minimum of its group.
  bool crossed = true;
  double prev = x[0];
  double acc = 0.0;
  int j = 0;
  for (int i = 0; i < count && j < m; i++)
  {
    const double v = x[i];
    const double lo1 = std::min(lo, v);
    const double hi1 = std::max(hi, v);
    if ((v > 0.0 && prev < 0.0) || (v < 0.0 && prev > 0.0)) crossed = true;
    acc += factor;
    // Worked through with 1, 3, -2, -1 and factor 0.5: the first output is the minimum 1. The step
    // from 3 to -2 then sets crossed, and since the last output was not negative the second is the
    // minimum, -2.
    if (acc < 1.0)
    {
      lo = lo1;
      hi = hi1;
    }
    else
    {
      // Without a crossing the waveform goes on in the direction of the last output;
      // after one it turns.
      const bool emitHigh = crossed ? !(last >= 0.0) : (last >= 0.0);
      double e;
      if (emitHigh)
      {
        e = hi1;
        // Only the side just written restarts, from the current value. The other extreme is
        // carried on, so a peak that was passed over can still appear in a later output.
        hi = v;
        lo = lo1;
      }
      else
      {
        e = lo1;
        lo = v;
        hi = hi1;
      }
      y[j++] = e;
      last = e;
      acc -= 1.0;
      crossed = false;
    }
    prev = v;
  }
}

void DecimateBySkipping(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor)
{
  if (&out == &in)
  {
    DecimateBySkippingInPlace(out, factor);
    return;
  }
  const int count = in.GetSize();
  const int m = ScaledCount(count, factor);
  ResizeZeroPadded(out, m);
  if (out.GetSize() != m || m == 0) return;
  // Truncating the step keeps the reads inside the input but may leave a tail unread: 10 values
  // with factor 0.4 give m = 4 and s = 2, so indices 0, 2, 4 and 6 are taken.
  const int s = (factor > 0.0) ? TruncToInt(1.0 / factor) : count;
  for (int k = 0; k < m; k++)
  {
    // The product is formed in 64 bits so that a large k times s cannot overflow an int.
    const long long at = (long long)k * s;
    if (at >= count) break;
    out.Get()[k] = in.Get()[at];
    if ((long long)(k + 1) * s >= count) break;
  }
}

// The in-place forms decimate from a per-thread copy.
#define VORANDEL_IN_PLACE(Name)                                      \
  void Name##InPlace(WDL_TypedBuf<double>& buffer, double factor)    \
  {                                                                  \
    static thread_local WDL_TypedBuf<double> copy;                   \
    copy.Set(buffer.Get(), buffer.GetSize());                        \
    if (copy.GetSize() != buffer.GetSize()) return;                  \
    Name(buffer, copy, factor);                                      \
  }
// The copy is a different object from buffer, so the call back takes the path for separate buffers
// and the two forms do not call each other endlessly.
VORANDEL_IN_PLACE(DecimatePeaks)
VORANDEL_IN_PLACE(DecimateWaveform)
VORANDEL_IN_PLACE(DecimateBySkipping)
#undef VORANDEL_IN_PLACE

void DecimateWaveformByHalving(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor)
{
  const int count = in.GetSize();
  if (factor >= 1.0)
  {
    if (&out != &in) out.Set(in.Get(), count);
    return;
  }
  // A factor that keeps nothing would make the halving loop chase a target below one
  // value (for ever, with a negative factor).
  if (ScaledCount(count, factor) == 0)
  {
    out.Resize(0);
    return;
  }
  // For 1000 values and factor 0.1 the target is 100: the passes give 500, 250 and 125, and the
  // last call uses 100 / 125 = 0.8. That last factor is at least 0.5, because the loop ends at
  // twice the target or less.
  const double target = count * factor;
  static thread_local WDL_TypedBuf<double> copy;
  copy.Set(in.Get(), count);
  if (copy.GetSize() != count) return;
  // target >= 1, so every pass starts from at least 3 values and shortens the copy.
  while (copy.GetSize() > 2.0 * target) DecimateWaveformInPlace(copy, 0.5);
  DecimateWaveformInPlace(copy, target / copy.GetSize());
  out.Set(copy.Get(), copy.GetSize());
}

void DecimateByStep(WDL_TypedBuf<double>& buffer, int step)
{
  if (step < 1) return;
  const int m = buffer.GetSize() / step;
  double* x = buffer.Get();
  // Working upwards in place is sound because the read index j * step is never below j, so no
  // value is overwritten before it is read.
  for (int j = 0; j < m; j++) x[j] = x[(long long)j * step];
  buffer.Resize(m);
}

void ResampleLinear(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, int n)
{
  if (n < 0) return;
  if (&out == &in)
  {
    ResampleLinearInPlace(out, n);
    return;
  }
  ResizeZeroPadded(out, n);
  const int c = in.GetSize();
  if (out.GetSize() != n || n == 0 || c < 2) return;
  // Dividing by n and not n - 1 means the last input is never reached: 5 values resampled to 8
  // have step 0.5 and end at position 3.5. ResampleLinearKeepLast exists for callers that need the
  // end point.
  const double step = double(c - 1) / n;
  const double* x = in.Get();
  for (int i = 0; i < n; i++)
  {
    const double p = i * step;
    const int k = TruncToInt(p);
    // Guards the read of x[k + 1] should rounding push the position up to the last input.
    if (k < c - 1)
    {
      const double f = p - k;
      out.Get()[i] = (1.0 - f) * x[k] + f * x[k + 1];
    }
  }
}

void ResampleLinearInPlace(WDL_TypedBuf<double>& buffer, int n)
{
  static thread_local WDL_TypedBuf<double> copy;
  copy.Set(buffer.Get(), buffer.GetSize());
  if (copy.GetSize() != buffer.GetSize()) return;
  ResampleLinear(buffer, copy, n);
}

void ResampleLinearKeepLast(WDL_TypedBuf<double>& buffer, int n)
{
  if (buffer.GetSize() == 0 || n <= 0) return;
  // Saved before the call, which overwrites the buffer.
  const double last = buffer.Get()[buffer.GetSize() - 1];
  ResampleLinearInPlace(buffer, n);
  if (buffer.GetSize() == n) buffer.Get()[n - 1] = last;
}

double Interpolate(double a, double b, double t) { return (1.0 - t) * a + t * b; }

void InterpolateBuffers(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double t)
{
  const int n = a.GetSize();
  // A longer b is accepted and its surplus ignored; a shorter one leaves out untouched.
  if (b.GetSize() < n) return;
  out.Resize(n);
  if (out.GetSize() != n) return;
  for (int i = 0; i < n; i++) out.Get()[i] = a.Get()[i] * (1.0 - t) + b.Get()[i] * t;
}

void InterpolateSpectra(WDL_TypedBuf<ComplexBin>& out, const WDL_TypedBuf<ComplexBin>& a, const WDL_TypedBuf<ComplexBin>& b,
                        double t)
{
  const int n = a.GetSize();
  if (b.GetSize() < n) return;
  out.Resize(n);
  if (out.GetSize() != n) return;
  for (int i = 0; i < n; i++)
  {
    // Real and imaginary parts are blended separately, so opposite bins cancel: halfway between 1
    // and -1 lies 0, not a bin of magnitude 1.
    const ComplexBin v = {a.Get()[i].re * (1.0 - t) + b.Get()[i].re * t, a.Get()[i].im * (1.0 - t) + b.Get()[i].im * t};
    out.Get()[i] = v;
  }
}

void InterpolateArrays(double* out, const double* a, const double* b, int n, double t)
{
  if (!out || !a || !b) return;
  for (int i = 0; i < n; i++) out[i] = a[i] * (1.0 - t) + b[i] * t;
}

void InterpolateBilinear(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double> corners[4], double tx, double ty)
{
  if (!corners) return;
  static thread_local WDL_TypedBuf<double> low;
  static thread_local WDL_TypedBuf<double> high;
  InterpolateBuffers(low, corners[0], corners[2], tx);
  InterpolateBuffers(high, corners[1], corners[3], tx);
  // out is written only here, after the corners have been read, so it may be one of them.
  InterpolateBuffers(out, low, high, ty);
}

void AverageOfBuffers(WDL_TypedBuf<double>& out, const ChannelBuffers& list)
{
  if (list.empty()) return;
  const int n = list[0].GetSize();
  // Lengths are checked before out is resized, so a refused list leaves out as it was.
  for (const WDL_TypedBuf<double>& b : list)
    if (b.GetSize() < n) return;
  out.Resize(n);
  if (out.GetSize() != n) return;
  const double count = double(list.size());
  for (int i = 0; i < n; i++)
  {
    double sum = 0.0;
    for (const WDL_TypedBuf<double>& b : list) sum += b.Get()[i];
    out.Get()[i] = sum / count;
  }
}

int FindSegment(const WDL_TypedBuf<double>& xs, double* fraction, double x)
{
  if (fraction) *fraction = 0.0;
  const int n = xs.GetSize();
  const double* p = xs.Get();
  int j = 0;
  while (j < n && !(p[j] > x)) j++;
  if (j == n) return -1;
  // For x below the table j is 0 and so is k; the difference tested next is then 0 and the
  // fraction stays 0, which yields the first point's value. With xs 0, 1, 2 an x of 1 gives k = 1
  // and fraction 0.
  const int k = std::max(0, j - 1);
  if (fraction && std::fabs(p[j] - p[k]) > 1e-15) *fraction = (x - p[k]) / (p[j] - p[k]);
  return k;
}

double InterpolateSorted(const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys, double x)
{
  double t = 0.0;
  int k = FindSegment(xs, &t, x);
  if (k < 0) k = 0;
  const int n = ys.GetSize();
  // ys may be shorter than xs, so k and k + 1 are both checked against its own length.
  if (k >= n) return 0.0;
  if (k + 1 >= n) return ys.Get()[k];
  return ys.Get()[k] * (1.0 - t) + ys.Get()[k + 1] * t;
}

// std::sort needs a strict ordering, so x must not be NaN. Points with equal x end up in no
// particular order.
bool ComparePointsByX(const Point& a, const Point& b) { return a.x < b.x; }

double InterpolateUnsorted(const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys, double x)
{
  static thread_local WDL_TypedBuf<Point> points;
  static thread_local WDL_TypedBuf<double> sx;
  static thread_local WDL_TypedBuf<double> sy;
  // Sorts on every call; for many lookups in one table, SortPairs once followed by
  // InterpolateSorted is cheaper.
  const int n = std::min(xs.GetSize(), ys.GetSize());
  points.Resize(n);
  sx.Resize(n);
  sy.Resize(n);
  if (points.GetSize() != n || sx.GetSize() != n || sy.GetSize() != n) return 0.0;
  for (int i = 0; i < n; i++) points.Get()[i] = Point{xs.Get()[i], ys.Get()[i]};
  std::sort(points.Get(), points.Get() + n, ComparePointsByX);
  for (int i = 0; i < n; i++)
  {
    sx.Get()[i] = points.Get()[i].x;
    sy.Get()[i] = points.Get()[i].y;
  }
  return InterpolateSorted(sx, sy, x);
}

void SortPairs(WDL_TypedBuf<double>& xs, WDL_TypedBuf<double>* ys)
{
  static thread_local WDL_TypedBuf<Point> points;
  const int n = xs.GetSize();
  points.Resize(n);
  if (points.GetSize() != n) return;
  const int ny = ys ? ys->GetSize() : 0;
  for (int i = 0; i < n; i++) points.Get()[i] = Point{xs.Get()[i], (i < ny) ? ys->Get()[i] : 0.0};
  std::sort(points.Get(), points.Get() + n, ComparePointsByX);
  for (int i = 0; i < n; i++) xs.Get()[i] = points.Get()[i].x;
  if (!ys) return;
  // Resizing is possible only now that the old ys values are held in points.
  ys->Resize(n);
  if (ys->GetSize() != n) return;
  for (int i = 0; i < n; i++) ys->Get()[i] = points.Get()[i].y;
}
} // namespace DspUtils
