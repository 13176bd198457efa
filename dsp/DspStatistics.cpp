/*
 * Computes norms, means, extremes, sums and comparisons by plain forward loops over doubles. Many
 * of the buffer forms just pass their pointer and count to an array form, which holds the null and
 * count tests, so a change there reaches both. The two norms share one sum of squares, and the
 * range means clip their indices before calling the array means. No state is kept between calls;
 * running maxima live in the accumulator that the caller passes in.
 */
#include "dsp/DspStatistics.h"

#include <algorithm>
#include <cmath>

namespace DspUtils
{
namespace
{
// Tests neither pointer nor count; both norms do that before calling.
double SumOfSquares(const double* x, int n)
{
  double s = 0.0;
  for (int i = 0; i < n; i++) s += x[i] * x[i];
  return s;
}

// The indices first..last clipped to the buffer; false when none remains.
bool ClipRange(int count, int first, int last, int* lo, int* hi)
{
  if (last < first) return false;
  *lo = std::max(first, 0);
  *hi = std::min(last, count - 1);
  // For an empty buffer hi is at most -1 while lo is at least 0, so this test also rejects count
  // 0.
  return *lo <= *hi;
}
} // namespace

double RootMeanSquare(const double* values, int n)
{
  if (!values || n <= 0) return 0.0;
  return std::sqrt(SumOfSquares(values, n) / n);
}

double RootMeanSquareOf(const WDL_TypedBuf<double>& b) { return RootMeanSquare(b.Get(), b.GetSize()); }

// The division by n is outside the root, unlike RootMeanSquare: {3, 4} gives 5 / 2 = 2.5 here and
// sqrt(25 / 2), about 3.54, there.
double ScaledNorm(const double* values, int n)
{
  if (!values || n <= 0) return 0.0;
  return std::sqrt(SumOfSquares(values, n)) / n;
}

double ScaledNormOf(const WDL_TypedBuf<double>& b) { return ScaledNorm(b.Get(), b.GetSize()); }

double ScaledNormOrZero(const double* values, int n) { return ScaledNorm(values, n); }

double ScaledNormOfOrZero(const WDL_TypedBuf<double>& b) { return ScaledNorm(b.Get(), b.GetSize()); }

double MeanOfArray(const double* values, int n)
{
  if (!values || n <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; i++) sum += values[i];
  return sum / n;
}

double Mean(const WDL_TypedBuf<double>& b) { return MeanOfArray(b.Get(), b.GetSize()); }

double MeanOfList(const std::vector<double>& values)
{
  if (values.empty()) return 0.0;
  return MeanOfArray(values.data(), int(values.size()));
}

double MeanAbsOfArray(const double* values, int n)
{
  if (!values || n <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; i++) sum += std::fabs(values[i]);
  return sum / n;
}

double MeanAbs(const WDL_TypedBuf<double>& b) { return MeanAbsOfArray(b.Get(), b.GetSize()); }

// Takes two passes, since the mean must be known first: {1, 2, 6} has mean 3 and deviations 2, 1,
// 3, giving 2.
double MeanAbsoluteDeviation(const WDL_TypedBuf<double>& b)
{
  const int n = b.GetSize();
  if (n <= 0) return 0.0;
  const double m = Mean(b);
  const double* x = b.Get();
  double sum = 0.0;
  for (int i = 0; i < n; i++) sum += std::fabs(x[i] - m);
  return sum / n;
}

double MeanOfRange(const WDL_TypedBuf<double>& b, int first, int last)
{
  int lo, hi;
  if (!ClipRange(b.GetSize(), first, last, &lo, &hi)) return 0.0;
  // Divides by the clipped count, not the requested one: first -3 and last 4 in a buffer of 10
  // average the five elements 0..4.
  return MeanOfArray(b.Get() + lo, hi - lo + 1);
}

double MeanAbsOfRange(const WDL_TypedBuf<double>& b, int first, int last)
{
  int lo, hi;
  if (!ClipRange(b.GetSize(), first, last, &lo, &hi)) return 0.0;
  return MeanAbsOfArray(b.Get() + lo, hi - lo + 1);
}

double MaxOfArray(const double* values, int n)
{
  double m = -1e16;
  if (!values) return m;
  for (int i = 0; i < n; i++)
    if (values[i] > m) m = values[i];
  return m;
}

double MaxValue(const WDL_TypedBuf<double>& b) { return MaxOfArray(b.Get(), b.GetSize()); }

double FindMaxValue(const WDL_TypedBuf<double>& b)
{
  // Starts higher than MaxOfArray does, so the two give different results for an empty buffer.
  double m = -1e15;
  const int n = b.GetSize();
  const double* x = b.Get();
  for (int i = 0; i < n; i++)
    if (x[i] > m) m = x[i];
  return m;
}

int ArgMax(const WDL_TypedBuf<double>& b)
{
  double m = -1e15;
  int at = -1;
  const int n = b.GetSize();
  const double* x = b.Get();
  // The strict comparison keeps the earliest of equal maxima: {1, 5, 5} gives 1.
  for (int i = 0; i < n; i++)
    if (x[i] > m)
    {
      m = x[i];
      at = i;
    }
  return at;
}

double MinValue(const WDL_TypedBuf<double>& b)
{
  const int n = b.GetSize();
  if (n <= 0) return 0.0;
  const double* x = b.Get();
  // Starting from a real element needs no sentinel, but relies on the empty test above.
  double m = x[0];
  for (int i = 1; i < n; i++)
    if (x[i] < m) m = x[i];
  return m;
}

double MaxAbsOfArray(const double* values, int n)
{
  double m = 0.0;
  if (!values) return m;
  for (int i = 0; i < n; i++) m = std::max(m, std::fabs(values[i]));
  return m;
}

double LargestAbsValue(const WDL_TypedBuf<double>& b) { return MaxAbsOfArray(b.Get(), b.GetSize()); }

void KeepMaxima(WDL_TypedBuf<double>& acc, const WDL_TypedBuf<double>& values)
{
  const int n = values.GetSize();
  const int old = acc.GetSize();
  if (old != n)
  {
    acc.Resize(n);
    if (acc.GetSize() != n) return;
    // Entries gained by growth hold no earlier maximum, so they are seeded before the loop below
    // reads them. With acc {5} and values {3, 4}, acc becomes {5, 4}. When acc shrinks, this loop
    // does not run and the remaining maxima are kept.
    for (int i = old; i < n; i++) acc.Get()[i] = values.Get()[i];
  }
  double* a = acc.Get();
  const double* v = values.Get();
  for (int i = 0; i < n; i++) a[i] = std::max(a[i], v[i]);
}

void KeepMaximaOfArray(WDL_TypedBuf<double>& acc, const double* values)
{
  if (!values) return;
  const int n = acc.GetSize();
  double* a = acc.Get();
  for (int i = 0; i < n; i++) a[i] = std::max(a[i], values[i]);
}

double Sum(const WDL_TypedBuf<double>& b)
{
  double s = 0.0;
  const int n = b.GetSize();
  const double* x = b.Get();
  for (int i = 0; i < n; i++) s += x[i];
  return s;
}

double SumAbs(const WDL_TypedBuf<double>& b)
{
  double s = 0.0;
  const int n = b.GetSize();
  const double* x = b.Get();
  for (int i = 0; i < n; i++) s += std::fabs(x[i]);
  return s;
}

double SumPositive(const WDL_TypedBuf<double>& b)
{
  double s = 0.0;
  const int n = b.GetSize();
  const double* x = b.Get();
  for (int i = 0; i < n; i++) s += std::max(0.0, x[i]);
  return s;
}

bool IsSilentArray(const double* values, int n)
{
  if (!values) return true;
  for (int i = 0; i < n; i++)
    if (std::fabs(values[i]) > 1e-16) return false;
  return true;
}

bool IsBelowThreshold(const WDL_TypedBuf<double>& b, double threshold)
{
  const int n = b.GetSize();
  const double* x = b.Get();
  // Written as a negated <= so that a NaN, for which every comparison is false, makes the test
  // fail.
  for (int i = 0; i < n; i++)
    if (!(std::fabs(x[i]) <= threshold)) return false;
  return true;
}

bool AreClose(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double tolerance)
{
  const int n = a.GetSize();
  if (n != b.GetSize()) return false;
  const double* x = a.Get();
  const double* y = b.Get();
  // A NaN difference counts as not close; this includes two infinities of the same sign, whose
  // difference is NaN.
  for (int i = 0; i < n; i++)
    if (!(std::fabs(x[i] - y[i]) <= tolerance)) return false;
  return true;
}

// The tolerance is absolute, not relative: once both values are 8 or more, neighbouring doubles
// lie further apart than 1e-15, so only identical values pass.
bool AreEqual(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b) { return AreClose(a, b, 1e-15); }

double Similarity(const double* a, const double* b, int n)
{
  if (!a || !b || n < 1) return 1.0;
  double sum = 0.0;
  for (int i = 0; i < n; i++)
  {
    const double d = std::fabs(a[i] - b[i]);
    // The fourth power lets a few large differences outweigh many small ones. One difference of
    // 0.5 among 16 otherwise equal pairs gives (0.0625 / 16)^0.25 = 0.25, hence a similarity of
    // 0.75, though the mean difference is only about 0.03.
    sum += d * d * d * d;
  }
  double s = std::pow(sum / n, 0.25);
  s = std::min(std::max(s, 0.0), 1.0);
  return 1.0 - s;
}
} // namespace DspUtils
