/*
 * Keeps one exponential average per slot, updated singly, from a whole vector or from one
 * constant, with forced writes that bypass the averaging. The whole-vector averages take four
 * values at a time when FftUsesAvx allows it. A scalar loop then continues from the index the AVX
 * helper returns, or does all the work when the helper did not run.
 */
#include "dsp/SmoothAvgHistogram.h"

#include "dsp/Fft.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORANDEL_HISTOGRAM_AVX 1
#endif

namespace
{
#if VORANDEL_HISTOGRAM_AVX
// Four values per step, each keep * x + blend * v as the portable loop forms it.
__attribute__((target("avx"))) int BlendAvx(double* v, const double* x, double keep, double blend, int n)
{
  const __m256d k = _mm256_set1_pd(keep), b = _mm256_set1_pd(blend);
  int i = 0;
  // Stops before a group that would pass n: for n = 10 it handles indices 0 to 7 and returns 8,
  // leaving two values to the caller. The unaligned loads and stores accept any buffer address.
  for (; i + 4 <= n; i += 4)
    _mm256_storeu_pd(v + i, _mm256_add_pd(_mm256_mul_pd(k, _mm256_loadu_pd(x + i)), _mm256_mul_pd(b, _mm256_loadu_pd(v + i))));
  return i;
}

// The same with one weighted input for every value.
__attribute__((target("avx"))) int BlendConstantAvx(double* v, double weighted, double blend, int n)
{
  const __m256d w = _mm256_set1_pd(weighted), b = _mm256_set1_pd(blend);
  int i = 0;
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(v + i, _mm256_add_pd(w, _mm256_mul_pd(b, _mm256_loadu_pd(v + i))));
  return i;
}
#endif
} // namespace

SmoothAvgHistogram::SmoothAvgHistogram(int count, double blend, double defaultValue)
  : mBlend(blend), mDefaultValue(defaultValue)
{
  ResizeAndRefill(count);
}

void SmoothAvgHistogram::Refill()
{
  const int n = mValues.GetSize();
  double* v = mValues.Get();
  for (int i = 0; i < n; i++) v[i] = mDefaultValue;
}

void SmoothAvgHistogram::ResizeAndRefill(int count)
{
  // A negative count gives an empty histogram. The refill also resets the slots that survive a
  // resize, so no old average carries over.
  mValues.Resize(count > 0 ? count : 0);
  Refill();
}

void SmoothAvgHistogram::BlendValue(int index, double x)
{
  if (index < 0 || index >= mValues.GetSize()) return;
  double& v = mValues.Get()[index];
  // With blend 0.9, an old value of 1 and x = 2 give 0.1 * 2 + 0.9 * 1 = 1.1; a blend nearer 1
  // follows the input more slowly.
  v = (1.0 - mBlend) * x + mBlend * v;
}

void SmoothAvgHistogram::BlendValues(const WDL_TypedBuf<double>& in)
{
  const int n = mValues.GetSize();
  if (n < 1 || in.GetSize() != n) return;
  const double* x = in.Get();
  double* v = mValues.Get();
  const double keep = 1.0 - mBlend, blend = mBlend; // locals: v cannot change them
  int i = 0;
#if VORANDEL_HISTOGRAM_AVX
  // The helper is compiled for AVX whatever the build's target, so this run-time check must
  // precede the call.
  if (FftUsesAvx()) i = BlendAvx(v, x, keep, blend, n);
#endif
  for (; i < n; i++) v[i] = keep * x[i] + blend * v[i];
}

void SmoothAvgHistogram::ForceValues(const WDL_TypedBuf<double>& in)
{
  const int n = mValues.GetSize();
  if (n < 1 || in.GetSize() < n) return;
  const double* x = in.Get();
  double* v = mValues.Get();
  for (int i = 0; i < n; i++) v[i] = x[i];
}

void SmoothAvgHistogram::CopyValues(WDL_TypedBuf<double>& out) const
{
  out.Set(mValues.Get(), mValues.GetSize());
}

void SmoothAvgHistogram::BlendConstant(double x, int count)
{
  const int n = mValues.GetSize();
  if (n < 1 || count != n) return;
  const double weighted = (1.0 - mBlend) * x; // the same product for every value
  const double blend = mBlend;
  double* v = mValues.Get();
  int i = 0;
#if VORANDEL_HISTOGRAM_AVX
  if (FftUsesAvx()) i = BlendConstantAvx(v, weighted, blend, n);
#endif
  for (; i < n; i++) v[i] = weighted + blend * v[i];
}

void SmoothAvgHistogram::ForceConstant(double x, int count)
{
  const int n = mValues.GetSize();
  if (n < 1 || count < n) return;
  double* v = mValues.Get();
  for (int i = 0; i < n; i++) v[i] = x;
}
