/*
 * Works on whole sample buffers in place or into an output buffer: element-wise sums and products,
 * clamps and thresholds, fills, and edits of length or order. The usual path is to compare the
 * counts, size the output through SizeTo, then run one plain loop, so a mismatch or a failed
 * resize returns before a value is written. Circular edits reduce their offsets with Mod and are
 * built from std::rotate, which needs no second buffer. The padding and inserting functions hand
 * over to one another and do their count arithmetic in 64 bits before narrowing to int.
 */
#include "dsp/DspArithmetic.h"

#include "dsp/DspConversions.h"
#include "dsp/DspStatistics.h"
#include "dsp/DspUtils.h"
#include "dsp/Fft.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Left undefined on other processors, where the #if tests below read it as 0 and the plain loop
// does all the work.
#define VORANDEL_ARITHMETIC_AVX 1
#endif

namespace DspUtils
{
namespace
{
// Sizes out to n; false when the resize failed.
bool SizeTo(WDL_TypedBuf<double>& out, int n)
{
  out.Resize(n);
  // Callers that lengthen a buffer holding data, such as InsertValues and Append, rely on Resize
  // keeping the old values.
  return out.GetSize() == n;
}

// a mod m in [0, m) for m > 0, also for negative a.
inline int Mod(long long a, int m)
{
  // The remainder in C++ takes the sign of a, so -1 % 5 is -1 and the next line turns it into 4. m
  // must not be 0; callers rule out an empty buffer first.
  long long r = a % m;
  if (r < 0) r += m;
  return int(r);
}
} // namespace

// Demands equal counts, while AddInto accepts a longer b and ignores its tail. out may be a or b,
// since element i is read before it is written.
void AddBuffers(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, WDL_TypedBuf<double>& out)
{
  const int n = a.GetSize();
  if (n != b.GetSize() || !SizeTo(out, n)) return;
  for (int i = 0; i < n; i++) out.Get()[i] = a.Get()[i] + b.Get()[i];
}

void MultiplyBuffers(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, WDL_TypedBuf<double>& out)
{
  const int n = a.GetSize();
  if (n != b.GetSize() || !SizeTo(out, n)) return;
  for (int i = 0; i < n; i++) out.Get()[i] = a.Get()[i] * b.Get()[i];
}

void AverageBuffers(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b)
{
  const int n = a.GetSize();
  if (b.GetSize() < n || !SizeTo(out, n)) return;
  for (int i = 0; i < n; i++) out.Get()[i] = (a.Get()[i] + b.Get()[i]) * 0.5;
}

void AddInto(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b)
{
  const int n = a.GetSize();
  if (b.GetSize() < n || !SizeTo(out, n)) return;
  for (int i = 0; i < n; i++) out.Get()[i] = a.Get()[i] + b.Get()[i];
}

void Difference(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b)
{
  const int n = a.GetSize();
  if (b.GetSize() < n || !SizeTo(out, n)) return;
  for (int i = 0; i < n; i++) out.Get()[i] = b.Get()[i] - a.Get()[i];
}

// Computes the same b - a as Difference but takes its length from b. With 6 values in a and 4 in b
// this gives 4 values, where Difference does nothing.
void Subtract(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b)
{
  const int n = b.GetSize();
  if (a.GetSize() < n || !SizeTo(out, n)) return;
  for (int i = 0; i < n; i++) out.Get()[i] = b.Get()[i] - a.Get()[i];
}

void AddBuffer(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other)
{
  const int n = buffer.GetSize();
  if (other.GetSize() < n) return;
  for (int i = 0; i < n; i++) buffer.Get()[i] += other.Get()[i];
}

void AddArray(WDL_TypedBuf<double>& buffer, const double* values)
{
  if (!values) return;
  const int n = buffer.GetSize();
  for (int i = 0; i < n; i++) buffer.Get()[i] += values[i];
}

// Unlike AddBuffer, a shorter other is not refused: the samples past its end stay as they were.
void AddCommon(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other)
{
  const int n = std::min(buffer.GetSize(), other.GetSize());
  for (int i = 0; i < n; i++) buffer.Get()[i] += other.Get()[i];
}

void SubtractBuffer(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other)
{
  const int n = buffer.GetSize();
  if (other.GetSize() < n) return;
  for (int i = 0; i < n; i++) buffer.Get()[i] -= other.Get()[i];
}

void MultiplyBy(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other)
{
  const int n = buffer.GetSize();
  if (other.GetSize() < n) return;
  for (int i = 0; i < n; i++) buffer.Get()[i] *= other.Get()[i];
}

// A longer gains buffer is refused here, whereas MultiplyBy would use its first values.
void ApplyGains(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& gains)
{
  const int n = buffer.GetSize();
  if (gains.GetSize() != n) return;
  for (int i = 0; i < n; i++) buffer.Get()[i] *= gains.Get()[i];
}

void ApplyResampledGains(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& gains)
{
  const int n = buffer.GetSize();
  const int g = gains.GetSize();
  for (int i = 0; i < n; i++)
  {
    // Picks a gain without interpolating: 8 samples and 4 gains use the gains 0 0 1 1 2 2 3 3.
    const long long k = (long long)i * g / n; // 64-bit: i * g overflows an int
    // Fails only when gains is empty: k is then 0 and g is 0, so the buffer stays unchanged.
    if (k < g) buffer.Get()[i] *= gains.Get()[k];
  }
}

void ApplyRamp(WDL_TypedBuf<double>& buffer, double from, double to)
{
  const int n = buffer.GetSize();
  double* x = buffer.Get();
  // Below two samples the n - 1 in the ramp formula would be a division by zero or by a negative
  // count.
  if (n < 2)
  {
    if (n == 1) x[0] *= from;
    return;
  }
  // Both ends are included: five samples from 0 to 1 get the factors 0, 0.25, 0.5, 0.75 and 1.
  for (int i = 0; i < n; i++) x[i] *= from + i * (to - from) / (n - 1);
}

void ScaleArray(double* values, int n, double f)
{
  if (!values) return;
  for (int i = 0; i < n; i++) values[i] *= f;
}

void ApplyRatioClamped(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& num, const WDL_TypedBuf<double>& den)
{
  const int n = buffer.GetSize();
  if (num.GetSize() < n || den.GetSize() < n) return;
  for (int i = 0; i < n; i++)
  {
    const double p = num.Get()[i];
    const double q = den.Get()[i];
    // Tiny, negative or NaN values on either side fail the comparisons and give a ratio of 0, so
    // the sample becomes 0 and no division by almost nothing takes place. With 0.5 in the buffer,
    // 3 in num and 1 in den, the product 1.5 is then limited to 1.
    const double r = (p > 1e-15 && q > 1e-15) ? p / q : 0.0;
    double v = buffer.Get()[i] * r;
    Clamp(v, -1.0, 1.0);
    buffer.Get()[i] = v;
  }
}

void Square(WDL_TypedBuf<double>& buffer)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] *= buffer.Get()[i];
}

void Power(WDL_TypedBuf<double>& buffer, double e)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = std::pow(buffer.Get()[i], e);
}

// std::pow gives NaN for a negative base with a fractional exponent, so data that can be negative
// belongs in SignedRoot.
void RootOf(WDL_TypedBuf<double>& buffer, double n)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = std::pow(buffer.Get()[i], 1.0 / n);
}

// Takes the root of the magnitude and puts the sign back: -8 with n = 3 gives about -2 where
// RootOf gives NaN.
void SignedRoot(WDL_TypedBuf<double>& buffer, double n)
{
  for (int i = 0; i < buffer.GetSize(); i++)
  {
    const double x = buffer.Get()[i];
    buffer.Get()[i] = (x < 0.0) ? -std::pow(-x, 1.0 / n) : std::pow(x, 1.0 / n);
  }
}

void SqrtPositive(WDL_TypedBuf<double>& buffer)
{
  for (int i = 0; i < buffer.GetSize(); i++)
    if (buffer.Get()[i] > 0.0) buffer.Get()[i] = std::sqrt(buffer.Get()[i]);
}

void Abs(WDL_TypedBuf<double>& buffer)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = std::fabs(buffer.Get()[i]);
}

// The exponent comes first, the reverse of std::pow: PowerOf(3, 2) is 8.
double PowerOf(double exponent, double base) { return std::pow(base, exponent); }

double Root(double base, double n) { return std::pow(base, 1.0 / n); }

// Scales, rounds and scales back: 3.14159 with 2 digits goes through 314.159 and 314 to 3.14.
// Negative digits round left of the decimal point, so 27 with -1 becomes 30.
double RoundToDecimals(int digits, double x)
{
  return std::round(x * std::pow(10.0, digits)) * std::pow(10.0, -digits);
}

// The divisor is -ln 2, which turns the natural logarithm into a negated base-2 one. a = 1 and b =
// -3 give the ratio 0.25 and the result 2. The ratio must be positive for a finite result.
double NegLog2OfRatio(double a, double b) { return std::log(-a / (b - a)) / -0.6931471805599453; }

// NaN passes through, as both comparisons are false. The upper limit is applied last, so it wins
// if lo exceeds hi.
void Clamp(double& v, double lo, double hi)
{
  if (v < lo) v = lo;
  if (v > hi) v = hi;
}

void ClampAbove(WDL_TypedBuf<double>& buffer, double max)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = std::min(buffer.Get()[i], max);
}

void ClampBelow(WDL_TypedBuf<double>& buffer, double min)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = std::max(buffer.Get()[i], min);
}

void ClampSymmetric(WDL_TypedBuf<double>& buffer, double limit)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = std::max(-limit, std::min(buffer.Get()[i], limit));
}

void ClampAll(WDL_TypedBuf<double>& buffer, double lo, double hi)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = std::min(std::max(buffer.Get()[i], lo), hi);
}

#if VORANDEL_ARITHMETIC_AVX
namespace
{
// Four values per step. The differences and the clamp are taken side by side, but the sum
// stays one chain in index order: a difference that does not count adds +0, which leaves
// the sum as it was (a sum that starts at +0 is never -0).
__attribute__((target("avx"))) int SumDifferencesAboveAvx(const double* a, const double* b, int n, double threshold,
                                                          double* sum, int* count, double* clampedB, double lo,
                                                          double hi)
{
  // Number of set bits for each 4-bit mask from movemask: lanes 0, 1 and 3 counted give mask 11
  // and the entry 3.
  static const int kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const __m256d t = _mm256_set1_pd(threshold);
  const __m256d vlo = _mm256_set1_pd(lo), vhi = _mm256_set1_pd(hi);
  double s = *sum;
  int c = *count;
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    // Unaligned loads, so the arrays need no 32-byte alignment. Both are read before the store
    // below, which lets clampedB be a or b itself.
    const __m256d va = _mm256_loadu_pd(a + i), vb = _mm256_loadu_pd(b + i);
    // The ordered comparison is false for NaN, as >= is in the plain loop, so both paths count the
    // same elements.
    const __m256d counted = _mm256_and_pd(_mm256_cmp_pd(va, t, _CMP_GE_OQ), _mm256_cmp_pd(vb, t, _CMP_GE_OQ));
    c += kBits[_mm256_movemask_pd(counted)];
    const __m256d d = _mm256_and_pd(_mm256_sub_pd(vb, va), counted);
    // max(lo, x) and min(hi, x) keep x when it is NaN, as std::clamp does.
    if (clampedB) _mm256_storeu_pd(clampedB + i, _mm256_min_pd(vhi, _mm256_max_pd(vlo, vb)));
    // The lanes leave the register as 0, 1, 2, 3 and are added one at a time. Adding them in pairs
    // would round differently and could change the last bits of the sum.
    const __m128d d01 = _mm256_castpd256_pd128(d), d23 = _mm256_extractf128_pd(d, 1);
    s += _mm_cvtsd_f64(d01);
    s += _mm_cvtsd_f64(_mm_unpackhi_pd(d01, d01));
    s += _mm_cvtsd_f64(d23);
    s += _mm_cvtsd_f64(_mm_unpackhi_pd(d23, d23));
  }
  *sum = s;
  *count = c;
  // The number of elements done, a multiple of 4; the caller continues from here with the
  // remaining 0 to 3.
  return i;
}
} // namespace
#endif

// The vector part, when it runs, takes whole groups of four, and the plain loop finishes the tail
// or does everything. Both carry on the same sum and count, so the split does not show in the
// result. count and clampedB may be null.
double SumDifferencesAbove(const double* a, const double* b, int n, double threshold, int* count,
                           double* clampedB, double lo, double hi)
{
  double sum = 0.0;
  int c = 0;
  int i = 0;
#if VORANDEL_ARITHMETIC_AVX
  // A run-time test, because the helper is compiled for AVX whatever the build targets, and its
  // instructions would fault on a processor without them.
  if (FftUsesAvx()) i = SumDifferencesAboveAvx(a, b, n, threshold, &sum, &c, clampedB, lo, hi);
#endif
  for (; i < n; i++)
  {
    if (a[i] >= threshold && b[i] >= threshold)
    {
      sum += b[i] - a[i];
      ++c;
    }
    if (clampedB) clampedB[i] = std::clamp(b[i], lo, hi);
  }
  if (count) *count = c;
  return sum;
}

void ZeroBelow(WDL_TypedBuf<double>& buffer, double threshold)
{
  for (int i = 0; i < buffer.GetSize(); i++)
    if (buffer.Get()[i] < threshold) buffer.Get()[i] = 0.0;
}

void ZeroBelowFractionOfMax(WDL_TypedBuf<double>& buffer, double fraction)
{
  // The maximum is found before anything is zeroed: a maximum of 0.8 and a fraction of 0.5 zero
  // what lies below 0.4.
  ZeroBelow(buffer, FindMaxValue(buffer) * fraction);
}

// The tolerance is absolute. From a magnitude of 8 upwards neighbouring doubles lie further apart
// than 1e-15, so there only an exact match is replaced. NaN never matches.
void ReplaceValue(WDL_TypedBuf<double>& buffer, double value, double replacement)
{
  for (int i = 0; i < buffer.GetSize(); i++)
    if (std::fabs(buffer.Get()[i] - value) < 1e-15) buffer.Get()[i] = replacement;
}

void RoundArrayToDecimals(double* values, int n, int digits)
{
  if (!values) return;
  for (int i = 0; i < n; i++) values[i] = RoundToDecimals(digits, values[i]);
}

// Two passes: the first finds the value that fills a wrong-signed start, the second carries the
// latest good value forward. With positive set, -1 -2 3 -4 5 becomes 3 3 3 3 5.
void ForceSign(WDL_TypedBuf<double>& buffer, bool positive)
{
  const int n = buffer.GetSize();
  double* x = buffer.Get();
  auto wrong = [positive](double v) { return positive ? v < 0.0 : v > 0.0; };
  double last = 0.0;
  for (int i = 0; i < n; i++)
    if (!wrong(x[i]))
    {
      last = x[i];
      break;
    }
  for (int i = 0; i < n; i++)
  {
    if (wrong(x[i])) x[i] = last;
    else last = x[i];
  }
}

void FillWith(WDL_TypedBuf<double>& buffer, double value)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = value;
}

void ZeroFillArray(double* values, int n)
{
  if (!values) return;
  for (int i = 0; i < n; i++) values[i] = 0.0;
}

void ResizeValuePadded(WDL_TypedBuf<double>& buffer, int n, double value)
{
  if (n < 0) return;
  // Read before the resize, since it marks where the new samples start. When the buffer shrinks,
  // the loop below has nothing to do.
  const int old = buffer.GetSize();
  if (!SizeTo(buffer, n)) return;
  for (int i = old; i < n; i++) buffer.Get()[i] = value;
}

void FillWithNoise(WDL_TypedBuf<double>& buffer, int n, double amplitude)
{
  if (n < 0 || !SizeTo(buffer, n)) return;
  for (int i = 0; i < n; i++) buffer.Get()[i] = std::rand() / 2147483647.0 * amplitude;
}

void FillWithUniformNoise(WDL_TypedBuf<double>& buffer)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = std::rand() / 2147483647.0;
}

void ZeroEnds(WDL_TypedBuf<double>& buffer)
{
  const int n = buffer.GetSize();
  if (n == 0) return;
  buffer.Get()[0] = 0.0;
  buffer.Get()[n - 1] = 0.0;
}

void SetEndsToMean(WDL_TypedBuf<double>& buffer)
{
  const int n = buffer.GetSize();
  if (n < 2) return;
  // Taken before either end is overwritten. The old first sample has no part in it but the old
  // last one has: 9 1 2 3 gives the mean 2 and becomes 2 1 2 2.
  const double m = MeanOfArray(buffer.Get() + 1, n - 1);
  buffer.Get()[0] = m;
  buffer.Get()[n - 1] = m;
}

// Differs from PadWithZeros when n would take the count below zero: with 3 samples and n = -5 this
// one empties the buffer, while PadWithZeros leaves it alone.
void AppendZeros(WDL_TypedBuf<double>& buffer, int n)
{
  const long long target = (long long)buffer.GetSize() + n;
  if (target > kMaxElements) return;
  ResizeZeroPadded(buffer, target < 0 ? 0 : int(target));
}

void PadWithZeros(WDL_TypedBuf<double>& buffer, int n)
{
  const long long target = (long long)buffer.GetSize() + n;
  if (target < 0 || target > kMaxElements) return;
  ResizeZeroPadded(buffer, int(target));
}

void GrowWithZeros(WDL_TypedBuf<double>& buffer, int n)
{
  if (n <= 0) return;
  PadWithZeros(buffer, n);
}

void PrependZeros(WDL_TypedBuf<double>& buffer, int n) { InsertZeros(buffer, 0, n); }

void InsertZeros(WDL_TypedBuf<double>& buffer, int at, int n)
{
  const int c = buffer.GetSize();
  if (at > c)
  {
    // Beyond the count the buffer becomes count + n zeros.
    if (n > 0 && (long long)c + n <= kMaxElements) ResizeAndFill(buffer, c + n, 0.0);
    return;
  }
  // A negative at or an n of 0 or less is refused by InsertValues, which is why neither is tested
  // here.
  InsertValues(buffer, at, n, 0.0);
}

void InsertValues(WDL_TypedBuf<double>& buffer, int index, int n, double value)
{
  const int c = buffer.GetSize();
  if (index < 0 || index > c || n <= 0 || (long long)c + n > kMaxElements) return;
  if (!SizeTo(buffer, c + n)) return;
  double* x = buffer.Get();
  // The tail moves up before the gap is filled, with memmove because the two ranges can overlap.
  // Inserting two zeros at index 1 of 1 2 3 gives 1 0 0 2 3.
  std::memmove(x + index + n, x + index, size_t(c - index) * sizeof(double));
  for (int i = 0; i < n; i++) x[index + i] = value;
}

void Append(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other)
{
  const int c = buffer.GetSize();
  // Read before the resize: when other is buffer itself, its count afterwards would already
  // include the new part.
  const int m = other.GetSize();
  if (m == 0) return;
  if ((long long)c + m > kMaxElements || !SizeTo(buffer, c + m)) return;
  // Get() after the resize: other may be buffer itself, whose storage may have moved.
  std::memmove(buffer.Get() + c, other.Get(), size_t(m) * sizeof(double));
}

void DropBack(WDL_TypedBuf<double>& buffer, int n)
{
  if (n <= 0) return;
  buffer.Resize(std::max(0, buffer.GetSize() - n));
}

void KeepFirstHalf(WDL_TypedBuf<double>& buffer) { buffer.Resize(buffer.GetSize() / 2); }

// Halving rounds down, so 5 bins leave 2. Of a full spectrum of even length, bins 0 to h - 1 stay
// and the Nyquist bin at h goes.
void TakeFirstHalfSpectrum(WDL_TypedBuf<ComplexBin>& out, const WDL_TypedBuf<ComplexBin>& in)
{
  const int h = in.GetSize() / 2;
  if (&out != &in) out.Set(in.Get(), h);
  else out.Resize(h);
}

void AssignArray(WDL_TypedBuf<double>& buffer, const double* values, int n)
{
  if (n < 0 || (n > 0 && !values)) return;
  buffer.Set(values, n);
}

// The array's size is not known here; values must have room for the whole buffer.
void CopyToArray(double* values, const WDL_TypedBuf<double>& buffer)
{
  if (!values || buffer.GetSize() == 0) return;
  std::memmove(values, buffer.Get(), size_t(buffer.GetSize()) * sizeof(double));
}

void CopyInto(WDL_TypedBuf<double>& dst, int index, const WDL_TypedBuf<double>& src)
{
  if (index < 0) return;
  // Cuts src at the end of dst: 4 values at index 3 of a 5-sample dst copy 2. An index past the
  // end makes n zero or negative, which the next line skips.
  const int n = std::min(src.GetSize(), dst.GetSize() - index);
  if (n > 0) std::memmove(dst.Get() + index, src.Get(), size_t(n) * sizeof(double));
}

void Rotate(WDL_TypedBuf<double>& buffer, int shift)
{
  const int c = buffer.GetSize();
  if (c == 0) return;
  // Brings a negative or large shift into range: on 1 2 3 4 a shift of -1 becomes 3 and gives 2 3
  // 4 1.
  const int s = Mod(shift, c);
  if (s == 0) return;
  // Moving element i to i + s is a right rotation by s.
  std::rotate(buffer.Get(), buffer.Get() + (c - s), buffer.Get() + c);
}

// n is the number of samples dropped, not kept: 0 1 2 3 4 with start 3 and n = 2 is rotated to 3 4
// 0 1 2 and cut to 3 4 0.
void TakeCircular(WDL_TypedBuf<double>& buffer, int start, int n)
{
  const int c = buffer.GetSize();
  if (n < 0) return;
  // Also catches an empty buffer, so Mod below never gets a divisor of 0.
  if (n >= c)
  {
    buffer.Resize(0);
    return;
  }
  // A left rotation puts index start first; the first c - n remain.
  std::rotate(buffer.Get(), buffer.Get() + Mod(start, c), buffer.Get() + c);
  buffer.Resize(c - n);
}

// Traced on 0 1 2 3 4 with last = 3 and n = 2: m is 3, a is 4 and s is 2. The left rotation gives
// 4 0 1 2 3, the cut keeps 4 0 1, and the right rotation by 2 gives 0 1 4.
void EraseCircular(WDL_TypedBuf<double>& buffer, int last, int n)
{
  const int c = buffer.GetSize();
  if (n < 0) return;
  if (n >= c)
  {
    buffer.Resize(0);
    return;
  }
  if (n == 0) return;
  const int m = c - n;
  // First kept index, 1 .. c: past the end when the block ends at the last index, so
  // that the samples before the block keep their places.
  const int a = Mod(last, c) + 1;
  // a - n is negative when the removed block wraps past the start; Mod brings it back into the
  // result.
  const int s = Mod((long long)a - n, m); // where it lands in the result
  // out[(s + k) mod m] := in[(a + k) mod c]: a left rotation of the input by a, cut to m,
  // then a right rotation by s.
  double* x = buffer.Get();
  std::rotate(x, x + a % c, x + c);
  std::rotate(x, x + (m - s) % m, x + m);
  buffer.Resize(m);
}

void RepeatEach(WDL_TypedBuf<double>& buffer, int factor)
{
  const int c = buffer.GetSize();
  if (factor < 0) return;
  // In 64 bits, so that the limit is tested on the true product. A factor of 0 empties the buffer,
  // and the loop with its division by factor then does not run.
  const long long total = (long long)c * factor;
  if (total > kMaxElements || !SizeTo(buffer, int(total))) return;
  double* x = buffer.Get();
  // Backwards, so that no old sample is overwritten before it is read.
  for (long long i = total - 1; i >= 0; i--) x[i] = x[i / factor];
}

// With 10 20 30 and indices 2 0 1, forward gives 20 30 10 and backward 30 10 20, so one direction
// undoes the other when indices is a true permutation. After a stop at a bad index, elements
// already written stay changed.
void Permute(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<int>& indices, bool forward)
{
  const int n = buffer.GetSize();
  if (indices.GetSize() != n || n == 0) return;
  // A copy is needed because writes would otherwise destroy values still to be read. One scratch
  // buffer per thread is kept between calls, so repeated calls can reuse its storage and threads
  // do not share it.
  static thread_local WDL_TypedBuf<double> old;
  old.Set(buffer.Get(), n);
  if (old.GetSize() != n) return;
  for (int i = 0; i < n; i++)
  {
    const int k = indices.Get()[i];
    if (k < 0 || k >= n) break;
    if (forward) buffer.Get()[k] = old.Get()[i];
    else buffer.Get()[i] = old.Get()[k];
  }
}

void PermuteLists(std::vector<std::vector<int>>& lists, const WDL_TypedBuf<int>& indices, bool forward)
{
  const int n = int(lists.size());
  if (indices.GetSize() != n || n == 0) return;
  // Copies the lists with their contents, so each call that gets here allocates, unlike the reused
  // scratch buffer of Permute.
  std::vector<std::vector<int>> old = lists;
  for (int i = 0; i < n; i++)
  {
    const int k = indices.Get()[i];
    if (k < 0 || k >= n) break;
    if (forward) lists[size_t(k)] = old[size_t(i)];
    else lists[size_t(i)] = old[size_t(k)];
  }
}

void DropFirstChannel(ChannelBuffers& channels)
{
  // Erasing from an empty list would be undefined. The remaining channels each move down one
  // index.
  if (!channels.empty()) channels.erase(channels.begin());
}
} // namespace DspUtils
