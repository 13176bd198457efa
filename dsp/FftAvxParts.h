// Helpers of the AVX combining loops beside the transforms (dsp/Fft.cpp, the engine's
// real-input forms): runs of four complex values with real and imaginary parts in separate
// registers, so that each value costs one operation. The four lanes hold elements 0, 2, 1, 3
// of a run, the order that unpacking two registers of two values gives and undoes.
// Reached only when the processor has AVX (FftUsesAvx).
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/DspTypes.h"

#include <immintrin.h>

#define VORANDEL_PARTS_FN __attribute__((target("avx"))) inline

namespace fft_avx
{
struct Parts
{
  __m256d re, im;
};

// Two registers of two bins each (elements 0, 1 and 2, 3) as parts.
VORANDEL_PARTS_FN Parts Unpack(__m256d lo, __m256d hi) { return Parts{_mm256_unpacklo_pd(lo, hi), _mm256_unpackhi_pd(lo, hi)}; }

VORANDEL_PARTS_FN __m256d SwapLanes(__m256d v) { return _mm256_permute2f128_pd(v, v, 0x1); }

// p[0], p[1], p[2], p[3].
VORANDEL_PARTS_FN Parts LoadRun(const ComplexBin* p) { return Unpack(_mm256_loadu_pd(&p[0].re), _mm256_loadu_pd(&p[2].re)); }

// p[0], p[-1], p[-2], p[-3].
VORANDEL_PARTS_FN Parts LoadRunBack(const ComplexBin* p)
{
  const Parts v = Unpack(_mm256_loadu_pd(&p[-1].re), _mm256_loadu_pd(&p[-3].re)); // elements 1, 3, 0, 2
  return Parts{SwapLanes(v.re), SwapLanes(v.im)};
}

// z[at[0]], z[at[step]], z[at[2 step]], z[at[3 step]].
VORANDEL_PARTS_FN Parts Gather(const ComplexBin* z, const int* at, int step)
{
  const __m256d lo = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&z[at[0]].re)), _mm_loadu_pd(&z[at[step]].re), 1);
  const __m256d hi =
    _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&z[at[2 * step]].re)), _mm_loadu_pd(&z[at[3 * step]].re), 1);
  return Unpack(lo, hi);
}

// The inverses of the loads above.
VORANDEL_PARTS_FN void StoreRun(ComplexBin* p, Parts v)
{
  _mm256_storeu_pd(&p[0].re, _mm256_unpacklo_pd(v.re, v.im));
  _mm256_storeu_pd(&p[2].re, _mm256_unpackhi_pd(v.re, v.im));
}

VORANDEL_PARTS_FN void StoreRunBack(ComplexBin* p, Parts v)
{
  _mm256_storeu_pd(&p[-1].re, SwapLanes(_mm256_unpacklo_pd(v.re, v.im)));
  _mm256_storeu_pd(&p[-3].re, SwapLanes(_mm256_unpackhi_pd(v.re, v.im)));
}

VORANDEL_PARTS_FN void Scatter(ComplexBin* z, const int* at, int step, Parts v)
{
  const __m256d lo = _mm256_unpacklo_pd(v.re, v.im), hi = _mm256_unpackhi_pd(v.re, v.im);
  _mm_storeu_pd(&z[at[0]].re, _mm256_castpd256_pd128(lo));
  _mm_storeu_pd(&z[at[step]].re, _mm256_extractf128_pd(lo, 1));
  _mm_storeu_pd(&z[at[2 * step]].re, _mm256_castpd256_pd128(hi));
  _mm_storeu_pd(&z[at[3 * step]].re, _mm256_extractf128_pd(hi, 1));
}

VORANDEL_PARTS_FN __m256d Negated(__m256d v) { return _mm256_xor_pd(v, _mm256_set1_pd(-0.0)); }
} // namespace fft_avx

#undef VORANDEL_PARTS_FN
#endif
