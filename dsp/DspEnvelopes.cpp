/*
 * Shapes buffers of doubles with fades, crossfades, smoothing, gap filling and peak envelopes, and
 * adds a few scalar helpers. The fades and most crossfades take their weight from one ramp
 * function, and both gap fillers run one shared walk with a different fallback value. The in-place
 * variants copy the buffer to scratch and call the two-buffer version, which sends aliased
 * arguments back to them; the copy is a different object, so the exchange ends after one round.
 * The signed envelope feeds a smoothed magnitude with its signs restored into the peak envelope,
 * and pair averaging finishes with the gap filler. Where a resize or copy is checked, a wrong size
 * ends the operation early.
 */
#include "dsp/DspEnvelopes.h"

#include "dsp/CMASmoother.h"
#include "dsp/DspConversions.h"
#include "dsp/DspStatistics.h"
#include "dsp/DspUtils.h"

#include <algorithm>
#include <cmath>

namespace DspUtils
{
namespace
{
// The ramp over [start, end] at index i with scale s.
inline double Ramp(int i, double s, double start, double end)
{
  // The order of the tests keeps the division below from seeing a zero span: with start == end the
  // second test cannot hold once the first has failed, so the ramp becomes a step. For s = 4,
  // start 0.25 and end 0.75, the indices 0 to 4 give 0, 0, 0.5, 1, 1.
  if (i < s * start) return 0.0;
  if (i < s * end) return (i - s * start) / ((end - start) * s);
  return 1.0;
}

// The size is read back because a failed allocation shows up as a different count; callers write
// only after true.
bool SizeTo(WDL_TypedBuf<double>& out, int n)
{
  out.Resize(n);
  return out.GetSize() == n;
}

// The walk shared by FillGapsLinear and FillGapsFromThreshold; fallback is the value a
// leading run starts from and the value used when the buffer holds nothing above the
// threshold.
void FillGaps(WDL_TypedBuf<double>& buffer, bool extendEnd, double threshold, double fallback)
{
  const int n = buffer.GetSize();
  double* x = buffer.Get();
  auto good = [threshold](double v) { return v > threshold; };
  // The tail after the last good value is overwritten with that value first, so the walk below
  // meets no trailing gap when that value sits at index 1 or later.
  if (extendEnd)
    for (int k = n - 1; k >= 1; k--)
      if (good(x[k]))
      {
        for (int j = k + 1; j < n; j++) x[j] = x[k];
        break;
      }
  // With extendEnd a leading run starts from the last good value of the buffer, as if the data
  // wrapped around; with no good value it starts from fallback.
  double d = fallback;
  for (int k = n - 1; k >= 0; k--)
    if (good(x[k]))
    {
      d = x[k];
      break;
    }
  // e is the index of the last good value and s its value; e stays 0 while none has been met,
  // which lets a leading run start writing at index 0.
  int j = 0;
  int e = 0;
  double s = 0.0;
  while (j < n)
  {
    if (good(x[j]))
    {
      e = j;
      s = x[j];
      j++;
      continue;
    }
    const double start = (j == 0) ? (extendEnd ? d : fallback) : s;
    int p = e + 1;
    while (p < n && !good(x[p])) p++;
    // The ramp starts on e itself, where l = 0 rewrites start, and stops one short of p. A run
    // that reaches the end aims at the old x[n - 1], read here before the loop overwrites it. With
    // threshold 0, {4, 0, 0, 1} has e = 0, p = 3, k = 3 and becomes {4, 3, 2, 1}.
    const int k = (p < n) ? p - e : n - e;
    const double target = (p < n) ? x[p] : x[n - 1];
    for (int l = 0; l < k; l++) x[e + l] = start + (target - start) * l / k;
    j = e + k;
  }
}
} // namespace

void FadeArray(double* values, int n, bool fadeIn, double start, double end)
{
  if (!values) return;
  // With scale n - 1 an end of 1 puts the full weight exactly on the last value. A single value
  // has s = 0 and u = 1, so a fade in keeps it and a fade out clears it.
  const double s = n - 1;
  for (int i = 0; i < n; i++)
  {
    const double u = Ramp(i, s, start, end);
    values[i] *= fadeIn ? u : 1.0 - u;
  }
}

void FadeBuffer(WDL_TypedBuf<double>& buffer, bool fadeIn, double start, double end)
{
  FadeArray(buffer.Get(), buffer.GetSize(), fadeIn, start, end);
}

void FadeOutRange(WDL_TypedBuf<double>& buffer, int first, int last)
{
  first = std::max(first, 0);
  last = std::min(last, buffer.GetSize() - 1);
  // Also keeps last - first from being zero below, so a range of one value is left alone. The
  // slope follows the clipped range: first = -5, last = 2 gives the factors 1, 0.5, 0.
  if (first >= last) return;
  double* x = buffer.Get();
  for (int i = first; i <= last; i++) x[i] *= 1.0 - double(i - first) / (last - first);
}

void CrossfadeRange(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double* out, double start, double end)
{
  const int n = a.GetSize();
  if (!out || b.GetSize() < n) return;
  const double s = n - 1;
  // Each index is read before it is written, so out may be a's own storage; it must have room for
  // count(a) values.
  for (int i = 0; i < n; i++)
  {
    const double u = Ramp(i, s, start, end);
    out[i] = a.Get()[i] * (1.0 - u) + b.Get()[i] * u;
  }
}

void CrossfadeRangeMapped(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double* out, double start,
                          double end, double from, double to)
{
  const int n = a.GetSize();
  if (!out || b.GetSize() < n) return;
  // With scale n, a ramp from 0 to 1 stops one step short of full: four values get 0, 0.25, 0.5,
  // 0.75 before the mapping. The mapped weight is not limited, so from or to outside 0..1
  // extrapolates.
  const double s = n;
  for (int i = 0; i < n; i++)
  {
    const double w = from + Ramp(i, s, start, end) * (to - from);
    out[i] = a.Get()[i] * (1.0 - w) + b.Get()[i] * w;
  }
}

void CrossfadeSection(WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, bool aToB, double start, double end,
                      double from, double to)
{
  const int n = a.GetSize();
  if (b.GetSize() < n) return;
  // Limiting both fractions keeps lo and hi within 0 .. n. They choose which indices change, while
  // start and end still refer to the whole buffer, not to the section.
  from = std::min(std::max(from, 0.0), 1.0);
  to = std::min(std::max(to, 0.0), 1.0);
  const int lo = TruncToInt(from * n);
  const int hi = TruncToInt(to * n);
  const double s = n - 1;
  for (int i = lo; i < hi; i++)
  {
    const double u = Ramp(i, s, start, end);
    const double x = a.Get()[i];
    const double y = b.Get()[i];
    a.Get()[i] = aToB ? x * (1.0 - u) + y * u : x * u + y * (1.0 - u);
  }
}

void CrossfadeHalves(WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double start, double end)
{
  // Both calls truncate 0.5 n to the same index, so no value is blended twice. The second ramp is
  // the first one mirrored: for n = 5, start 0 and end 0.5, the weights of b are 0, 0.5, 1, 0.5,
  // 0.
  CrossfadeSection(a, b, true, start, end, 0.0, 0.5);
  CrossfadeSection(a, b, false, 1.0 - end, 1.0 - start, 0.5, 1.0);
}

void CrossfadeHalvesArrays(double* a, const double* b, int n, double start, double end)
{
  if (!a || !b || n <= 0) return;
  static thread_local WDL_TypedBuf<double> ca;
  static thread_local WDL_TypedBuf<double> cb;
  // Both operands are copied before a is written, so the arrays may overlap, and a failed copy
  // leaves a unchanged.
  ca.Set(a, n);
  cb.Set(b, n);
  if (ca.GetSize() != n || cb.GetSize() != n) return;
  CrossfadeHalves(ca, cb, start, end);
  std::copy(ca.Get(), ca.Get() + n, a);
}

void CrossfadeGains(double* gainA, double* gainB, double x)
{
  if (!gainA || !gainB) return;
  // Both gains are 1 at x = 0, and each side lowers one of them: -1 gives (1, 0), 0.25 gives
  // (0.75, 1). x is expected in -1 .. 1, since a gain turns negative beyond that.
  if (x <= 0.0)
  {
    *gainA = 1.0;
    *gainB = 1.0 + x;
  }
  else
  {
    *gainA = 1.0 - x;
    *gainB = 1.0;
  }
}

void KernelSmooth(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, const WDL_TypedBuf<double>& kernel)
{
  if (&out == &in)
  {
    KernelSmoothInPlace(out, kernel);
    return;
  }
  const int n = in.GetSize();
  if (!SizeTo(out, n)) return;
  const int m = kernel.GetSize();
  const int h = m / 2;
  const double* x = in.Get();
  const double* k = kernel.Get();
  for (int i = 0; i < n; i++)
  {
    double sum = 0.0, weight = 0.0;
    // j0 and j1 keep i + j - h inside 0 .. n - 1. Near the ends fewer kernel entries take part and
    // the division by their own sum holds the level: kernel {1, 1, 1} at i = 0 averages just x[0]
    // and x[1].
    const int j0 = std::max(0, h - i);
    const int j1 = std::min(m, n - i + h);
    for (int j = j0; j < j1; j++)
    {
      sum += k[j] * x[i + j - h];
      weight += k[j];
    }
    // A kernel whose used entries sum to about zero or less, such as a differentiating one, gives
    // the plain sum instead of a quotient that blows up.
    out.Get()[i] = (weight > 0.001) ? sum / weight : sum;
  }
}

void KernelSmoothInPlace(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& kernel)
{
  static thread_local WDL_TypedBuf<double> copy;
  copy.Set(buffer.Get(), buffer.GetSize());
  if (copy.GetSize() != buffer.GetSize()) return;
  KernelSmooth(buffer, copy, kernel);
}

// Folds pick over the window of each index, starting from none, so the cost grows with count times
// width. Width 4 at i = 5 covers 3 to 6, one more value before i than after it. A width of 0 or
// less leaves each window empty and fills the buffer with none.
template <class Pick>
static void SlidingExtreme(WDL_TypedBuf<double>& buffer, int width, double none, Pick pick)
{
  const int n = buffer.GetSize();
  static thread_local WDL_TypedBuf<double> copy;
  copy.Set(buffer.Get(), n);
  if (copy.GetSize() != n) return;
  const double* x = copy.Get();
  for (int i = 0; i < n; i++)
  {
    // 64-bit arithmetic, because i plus a very large width would overflow an int.
    const long long lo = std::max<long long>(0, (long long)i - width / 2);
    const long long hi = std::min<long long>(n, (long long)i - width / 2 + width);
    double v = none;
    for (long long j = lo; j < hi; j++) v = pick(v, x[j]);
    buffer.Get()[i] = v;
  }
}

void MinFilter(WDL_TypedBuf<double>& buffer, int width)
{
  // The start value takes part in the comparison, so it also caps the result: values above 1e16
  // come out as 1e16.
  SlidingExtreme(buffer, width, 1e16, [](double a, double b) { return std::min(a, b); });
}

void MaxFilter(WDL_TypedBuf<double>& buffer, int width)
{
  SlidingExtreme(buffer, width, -1e16, [](double a, double b) { return std::max(a, b); });
}

void SmoothWithPrevious(WDL_TypedBuf<double>& current, WDL_TypedBuf<double>& previous, double t)
{
  const int n = current.GetSize();
  if (previous.GetSize() != n) return;
  for (int i = 0; i < n; i++) current.Get()[i] = current.Get()[i] * (1.0 - t) + previous.Get()[i] * t;
  // Storing the blended result makes the smoothing recursive. With t = 0.75, a step from 0 to 1
  // gives 0.25, then 0.4375. On a count mismatch previous is not replaced either, so the caller
  // has to bring it to the right size.
  previous.Set(current.Get(), n);
}

void SmoothListsWithPrevious(ChannelBuffers& current, ChannelBuffers& previous, double t)
{
  if (current.size() != previous.size()) return;
  for (size_t c = 0; c < current.size(); c++)
  {
    const int n = current[c].GetSize();
    if (previous[c].GetSize() != n) continue; // a pair of different lengths is left unsmoothed
    for (int i = 0; i < n; i++) current[c].Get()[i] = current[c].Get()[i] * (1.0 - t) + previous[c].Get()[i] * t;
  }
  // Runs over the skipped pairs too: a channel whose length changed hands its new values to
  // previous and can be blended on the next call if its length then holds.
  for (size_t c = 0; c < current.size(); c++) previous[c].Set(current[c].Get(), current[c].GetSize());
}

void SmoothMaxWithPrevious(WDL_TypedBuf<double>& current, WDL_TypedBuf<double>& previous, double t)
{
  const int n = current.GetSize();
  if (previous.GetSize() != n) return;
  for (int i = 0; i < n; i++)
  {
    const double x = current.Get()[i];
    // A rise passes through at once, because the maximum is then x itself; a fall decays by t.
    // From 1 down to a steady 0 with t = 0.9 the values are 0.9, 0.81 and so on.
    current.Get()[i] = std::max(x, previous.Get()[i]) * t + x * (1.0 - t);
  }
  previous.Set(current.Get(), n);
}

void SmoothByPairAveraging(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, int levels)
{
  const int c = in.GetSize();
  static thread_local WDL_TypedBuf<double> pos;
  static thread_local WDL_TypedBuf<double> val;
  pos.Resize(c);
  // The input is copied before out is touched, so in may be out.
  val.Set(in.Get(), c);
  if (pos.GetSize() != c || val.GetSize() != c) return;
  for (int i = 0; i < c; i++) pos.Get()[i] = i;
  int count = c;
  for (int level = 1; level < levels && count > 1; level++)
  {
    const int h = (count + 1) / 2;
    // Positions are averaged along with values, so each average knows where it belongs. Writing to
    // j / 2 is fine in place because it never passes the pair being read. With an odd count the
    // last entry pairs with itself and is kept unchanged.
    for (int j = 0; j < count; j += 2)
    {
      const int k = (j + 1 < count) ? j + 1 : j;
      pos.Get()[j / 2] = (pos.Get()[j] + pos.Get()[k]) / 2;
      val.Get()[j / 2] = (val.Get()[j] + val.Get()[k]) / 2;
    }
    count = h;
  }
  ResizeAndFill(out, c, 0.0);
  if (out.GetSize() != c) return;
  for (int i = 0; i < count; i++)
  {
    // Four values at levels = 2 leave positions 0.5 and 2.5, which round to 1 and 3. The indices
    // between hold 0 and are interpolated below; an average at or below 0 counts as a gap there as
    // well.
    const int at = std::min(std::max(RoundToInt(pos.Get()[i]), 0), c - 1);
    out.Get()[at] = val.Get()[i];
  }
  FillGapsLinear(out, false, 0.0);
}

void PeakEnvelope(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out, bool extendEnd)
{
  const int n = in.GetSize();
  static thread_local WDL_TypedBuf<double> q;
  ResizeAndFill(q, n, 0.0);
  if (q.GetSize() != n) return;
  const double* x = in.Get();
  double* e = q.Get();

  // c is the first index whose sign is opposite to the one before. The product has to be negative,
  // so a change of sign that passes through an exact 0 is not counted. Without a crossing q stays
  // 0 and so does the whole envelope.
  int c = -1;
  for (int k = 1; k < n; k++)
    if (x[k - 1] * x[k] < 0.0)
    {
      c = k;
      break;
    }
  if (c >= 0)
  {
    for (int i = c + 1; i <= n - 2; i++)
    {
      // The first candidate has its left neighbour taken as 0, so it needs to beat just the right
      // one. The comparisons admit equality, so all values of a flat top are kept.
      const double a = (i == c + 1) ? 0.0 : std::fabs(x[i - 1]);
      const double v = std::fabs(x[i]);
      if (a <= v && v >= std::fabs(x[i + 1])) e[i] = v;
    }
    int last = -1;
    for (int k = n - 2; k >= 0; k--)
      if (x[k] * x[k + 1] < 0.0)
      {
        last = k;
        break;
      }
    // Drops peaks found after the last crossing, where the final half wave may be cut off.
    for (int k = last + 1; k < n; k++) e[k] = 0.0;
  }

  int lastPositive = -1;
  for (int k = n - 1; k >= 0; k--)
    if (e[k] > 0.0)
    {
      lastPositive = k;
      break;
    }
  if (extendEnd && lastPositive >= 0)
    for (int k = lastPositive + 1; k < n; k++) e[k] = e[lastPositive];
  const double lastValue = (lastPositive >= 0) ? e[lastPositive] : 0.0;

  // The input is not read after this point, so out may be in.
  out.Set(e, n);
  if (out.GetSize() != n) return;
  double* y = out.Get();
  int i = 0;
  while (i < n)
  {
    if (y[i] > 0.0)
    {
      i++;
      continue;
    }
    const int g = (i == 0) ? 0 : i - 1; // the last positive index, 0 at the start
    const double start = (i == 0) ? (extendEnd ? lastValue : 0.0) : y[g];
    int p = i + 1;
    while (p < n && !(y[p] > 0.0)) p++;
    const double o = (p < n) ? y[p] : y[n - 1];
    // Unlike the walk in FillGaps, this ramp reaches its target at p - 1, one index before the
    // peak: {4, 0, 0, 1} has g = 0, p = 3, m = 2 and becomes {4, 2.5, 1, 1}. m is 0 when just
    // index 0 is missing, hence the guard on the division.
    const int m = (p < n) ? p - g - 1 : n - 1 - g;
    for (int t = 0; t <= m; t++)
    {
      const double r = (m == 0) ? 0.0 : double(t) / m;
      y[g + t] = (1.0 - r) * start + r * o;
    }
    i = p;
  }
}

void FillGapsLinear(WDL_TypedBuf<double>& buffer, bool extendEnd, double threshold)
{
  FillGaps(buffer, extendEnd, threshold, 0.0);
}

void FillGapsFromThreshold(WDL_TypedBuf<double>& buffer, bool extendEnd, double threshold)
{
  // The different start shows with a negative threshold: at -10, {-20, -20, -4} becomes {-10, -7,
  // -4}, while FillGapsLinear gives {0, -2, -4}.
  FillGaps(buffer, extendEnd, threshold, threshold);
}

// Twice-smoothed |in| into smoothed; false when the smoother could not run, so that no
// caller goes on with a buffer it never filled.
static bool SmoothAbs(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& smoothed, int window)
{
  static thread_local WDL_TypedBuf<double> magnitudes;
  const int n = in.GetSize();
  magnitudes.Resize(n);
  if (magnitudes.GetSize() != n) return false;
  for (int i = 0; i < n; i++) magnitudes.Get()[i] = std::fabs(in.Get()[i]);
  return CMA2Smoother::SmoothWhole(magnitudes, smoothed, window);
}

void SignedSmoothEnvelope(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out, bool extendEnd, double factor)
{
  const int w = TruncToInt(in.GetSize() * factor);
  // A window below 2 leaves out as it was; SmoothedAbsEnvelope raises it to 2 instead.
  if (w < 2) return;
  static thread_local WDL_TypedBuf<double> smoothed;
  if (!SmoothAbs(in, smoothed, w)) return;
  // PeakEnvelope looks for sign changes, which the magnitude has lost, so the signs of the input
  // are put back first.
  for (int i = 0; i < in.GetSize(); i++)
    if (in.Get()[i] < 0.0) smoothed.Get()[i] = -smoothed.Get()[i];
  PeakEnvelope(smoothed, out, extendEnd);
}

void SmoothedAbsEnvelope(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out, double factor)
{
  const int w = std::max(2, TruncToInt(in.GetSize() * factor));
  static thread_local WDL_TypedBuf<double> smoothed;
  if (!SmoothAbs(in, smoothed, w)) return;
  // Taken before out is written, so the input's peak is still there when in and out are the same
  // buffer.
  const double mIn = MaxValue(in);
  out.Set(smoothed.Get(), smoothed.GetSize());
  const double mOut = MaxValue(out);
  if (mOut > 1e-15) ScaleBy(out, mIn / mOut);
}

void LocalMaxima(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out)
{
  if (&in == &out)
  {
    LocalMaximaInPlace(out);
    return;
  }
  const int n = in.GetSize();
  ResizeAndFill(out, n, 0.0);
  if (out.GetSize() != n) return;
  const double* x = in.Get();
  for (int i = 0; i < n; i++)
  {
    const double l = (i > 0) ? x[i - 1] : 0.0;
    const double r = (i + 1 < n) ? x[i + 1] : 0.0;
    // Both comparisons are strict, so a plateau yields nothing: {3, 1, 2, 2, 0} gives {3, 0, 0, 0,
    // 0}.
    if (l < x[i] && x[i] > r) out.Get()[i] = x[i];
  }
}

void LocalMaximaInPlace(WDL_TypedBuf<double>& buffer)
{
  static thread_local WDL_TypedBuf<double> copy;
  copy.Set(buffer.Get(), buffer.GetSize());
  if (copy.GetSize() != buffer.GetSize()) return;
  LocalMaxima(copy, buffer);
}

void LocalMinima(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out, double fill)
{
  static thread_local WDL_TypedBuf<double> copy;
  const int n = in.GetSize();
  copy.Set(in.Get(), n); // in may be out
  if (copy.GetSize() != n) return;
  ResizeAndFill(out, n, fill);
  if (out.GetSize() != n) return;
  const double* x = copy.Get();
  for (int i = 0; i < n; i++)
  {
    // fill stands in for the missing neighbours, so an end value is found only when it lies below
    // fill.
    const double l = (i > 0) ? x[i - 1] : fill;
    const double r = (i + 1 < n) ? x[i + 1] : fill;
    if (l > x[i] && x[i] < r) out.Get()[i] = x[i];
  }
}

void FirstDifference(const WDL_TypedBuf<double>& in, WDL_TypedBuf<double>& out)
{
  const int n = in.GetSize();
  if (n == 0) return;
  // In place, in[i - 1] would already hold a difference when it is needed, hence the detour
  // through a copy.
  if (&in == &out)
  {
    FirstDifferenceInPlace(out);
    return;
  }
  if (!SizeTo(out, n)) return;
  out.Get()[0] = 0.0;
  for (int i = 1; i < n; i++) out.Get()[i] = in.Get()[i] - in.Get()[i - 1];
}

void FirstDifferenceInPlace(WDL_TypedBuf<double>& buffer)
{
  static thread_local WDL_TypedBuf<double> copy;
  copy.Set(buffer.Get(), buffer.GetSize());
  if (copy.GetSize() != buffer.GetSize()) return;
  FirstDifference(copy, buffer);
}

int PeakDelay(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, int step)
{
  const int ia = ArgMax(a);
  const int ib = ArgMax(b);
  if (ia < 0 || ib < 0) return 0;
  int d = ib - ia;
  // Positive when b peaks later. Peaks at 10 and 17 with step 4 give 7 / 4 = 1.75, rounded to 2,
  // so 8.
  if (step >= 2) d = RoundToInt(double(d) / step) * step;
  return d;
}

int SolveQuadratic(double roots[2], double a, double b, double c)
{
  if (!roots) return 0;
  if (a == 0.0)
  {
    // Not a quadratic: the formula would divide by zero.
    if (b == 0.0) return 0;
    roots[0] = -c / b;
    return 1;
  }
  const double D = b * b - 4.0 * a * c;
  if (D > 0.0)
  {
    const double r = std::sqrt(D);
    // The roots ascend for a > 0 and descend for a < 0.
    roots[0] = (-b - r) / (2.0 * a);
    roots[1] = (r - b) / (2.0 * a);
    return 2;
  }
  // Accepts a discriminant that rounding has pushed slightly below zero as a double root. roots[1]
  // is not written when the count is 1.
  if (std::fabs(D) < 1e-15)
  {
    roots[0] = b / (-2.0 * a);
    return 1;
  }
  return 0;
}

double RoundToMultiple(double x, double step)
{
  if (step == 0.0) return x;
  // A positive step therefore never gives 0: x = 0.1 with step 1 returns 1.
  if (x < step) return step;
  return step * std::floor(x / step + 0.5);
}

double Gcd(double a, double b)
{
  if (a < b) std::swap(a, b);
  // Each step leaves a remainder smaller than |b|; the cap only stops values that are not
  // finite from cycling.
  for (int i = 0; i < 100000 && std::fabs(b) >= 0.001; i++)
  {
    // The floored quotient gives the remainder for reals: 0.75 and 0.5 leave 0.25, then 0.5 and
    // 0.25 leave 0, and 0.25 is returned.
    const double r = a - std::floor(a / b) * b;
    a = b;
    b = r;
  }
  return a;
}

double GcdOfList(const std::vector<double>& values)
{
  if (values.empty()) return 0.0;
  double g = values[0];
  for (size_t i = 1; i < values.size(); i++) g = Gcd(g, values[i]);
  return g;
}

double Distance(const double p[2], const double q[2])
{
  const double dx = p[0] - q[0];
  const double dy = p[1] - q[1];
  return std::sqrt(float(dx * dx + dy * dy));
}

void SwapRedBluePixels(uint32_t* pixels, int n)
{
  if (!pixels) return;
  for (int i = 0; i < n; i++)
  {
    const uint32_t p = pixels[i];
    // The mask keeps bits 8-15 and 24-31 in place: 0x11223344 becomes 0x11443322, and a second
    // call restores it.
    pixels[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
  }
}
} // namespace DspUtils
