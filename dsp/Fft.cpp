#include "dsp/Fft.h"
#include "dsp/FftAvxParts.h"

#include <cmath>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORANDEL_FFT_AVX 1
// Functions built for AVX whatever the compiler's baseline; reached only when the
// processor has it (gUseAvx).
#define VORANDEL_AVX __attribute__((target("avx")))
#endif

namespace
{
constexpr double kPi = 3.141592653589793;

ComplexBin gTw16[3], gTw32[7], gTw64[15], gTw128[31], gTw256[63], gTw512[127];
ComplexBin gTw1024[127], gTw2048[255], gTw4096[511], gTw8192[1023], gTw16384[2047], gTw32768[4095];
int gSlots[kFftSlotTableSize];
std::once_flag gTablesOnce;
// Chosen once with the tables: the combining loops run two values of k per AVX register
// when the processor has it. Both paths do the same operations in the same order.
bool gUseAvx = false;
bool gHasAvx2 = false; // found with the tables, off the audio thread

// cos(pi/4), entry 1 of the first table (read once the table is filled).
inline double Sqrt2Half() { return gTw16[1].re; }
} // namespace

const ComplexBin* const FftTwiddleTables[kFftTwiddleTableCount] = {
  gTw16, gTw32, gTw64, gTw128, gTw256, gTw512, gTw1024, gTw2048, gTw4096, gTw8192, gTw16384, gTw32768};
// The first six tables are doubled (whole quadrant of sizes 16 to 512), the last six plain
// (one octant of sizes 1024 to 32768).
const int FftTwiddleTableEntries[kFftTwiddleTableCount] = {3, 7, 15, 31, 63, 127, 127, 255, 511, 1023, 2047, 4095};
const int* const FftSlotTable = gSlots;
std::atomic<bool> gFftTablesReady{false};

void FftMakeTwiddles(ComplexBin* table, const ComplexBin* previous, int count, bool doubled)
{
  if (!table || count <= 0) return;
  double step = (kPi / 4.0) / (count + 1);
  if (doubled) step *= 2.0;
  for (int k = 0; k < count; k++)
  {
    if ((k & 1) && previous)
      table[k] = previous[k >> 1]; // the same angle: identical values in both tables
    else
      table[k] = ComplexBin{std::cos((k + 1) * step), std::sin((k + 1) * step)};
  }
}

unsigned FftScrambledIndex(unsigned i, unsigned n)
{
  if (n < 3) return i;
  if (i < n / 2) return 2u * FftScrambledIndex(i, n / 2);
  const unsigned j = i - n / 2;
  if (j < n / 4) return 4u * FftScrambledIndex(j, n / 4) + 1u;
  return (4u * FftScrambledIndex(j - n / 4, n / 4) - 1u) & (n - 1u);
}

static void BuildTables()
{
  const ComplexBin* previous = nullptr;
  for (int t = 0; t < kFftTwiddleTableCount; t++)
  {
    ComplexBin* table = const_cast<ComplexBin*>(FftTwiddleTables[t]);
    FftMakeTwiddles(table, previous, FftTwiddleTableEntries[t], t < 6);
    previous = table;
  }
  for (unsigned n = 2; n <= kFftMaxSize; n *= 2)
  {
    int* row = gSlots + (n - 2);
    row[0] = 0;
    for (unsigned i = 1; i < n; i++) row[n - FftScrambledIndex(i, n)] = int(i);
  }
#if VORANDEL_FFT_AVX
  gUseAvx = __builtin_cpu_supports("avx");
  gHasAvx2 = __builtin_cpu_supports("avx2");
#endif
  gFftTablesReady.store(true, std::memory_order_release);
}

void FftPrepareTables()
{
  if (gFftTablesReady.load(std::memory_order_acquire)) return;
  std::call_once(gTablesOnce, BuildTables);
}

bool FftSelectVectorPath(bool useAvx)
{
  FftPrepareTables();
  const bool was = gUseAvx;
#if VORANDEL_FFT_AVX
  gUseAvx = useAvx && __builtin_cpu_supports("avx");
#else
  (void)useAvx;
#endif
  return was;
}

bool FftUsesAvx()
{
  FftPrepareTables();
  return gUseAvx;
}

bool FftUsesAvx2()
{
  FftPrepareTables();
  return gUseAvx && gHasAvx2;
}

const int* FftSlotRow(int n)
{
  if (n < 0 || !FftIsValidSize(unsigned(n))) return nullptr;
  FftPrepareTables();
  return gSlots + (n - 2);
}

// ---------------------------------------------------------------------------------------
// Butterflies. Forward (decimation in frequency) on a = x[k], b = x[k + q], c = x[k + 2q],
// d = x[k + 3q] with q = n/4 and w = e^(i theta), theta = 2 pi k / n:
//   x[k] = a + c, x[k + q] = b + d,
//   x[k + 2q] = ((a - c) + i(b - d)) w, x[k + 3q] = ((a - c) - i(b - d)) conj(w).
// Inverse (decimation in time), the exact transpose:
//   P = x[k + 2q] conj(w), Q = x[k + 3q] w,
//   x[k] = a + (P + Q), x[k + 2q] = a - (P + Q), x[k + q] = b - i(P - Q), x[k + 3q] = b + i(P - Q).

namespace
{
inline void ButterflyForward(ComplexBin* x, unsigned k, unsigned q, double wr, double wi)
{
  ComplexBin* p0 = x + k;
  ComplexBin* p1 = p0 + q;
  ComplexBin* p2 = p1 + q;
  ComplexBin* p3 = p2 + q;
  const double ar = p0->re, ai = p0->im, br = p1->re, bi = p1->im;
  const double cr = p2->re, ci = p2->im, dr = p3->re, di = p3->im;
  p0->re = ar + cr;
  p0->im = ai + ci;
  p1->re = br + dr;
  p1->im = bi + di;
  const double er = ar - cr, ei = ai - ci; // a - c
  const double fr = br - dr, fi = bi - di; // b - d
  const double ur = er - fi, ui = ei + fr; // (a - c) + i(b - d)
  const double vr = er + fi, vi = ei - fr; // (a - c) - i(b - d)
  p2->re = ur * wr - ui * wi;
  p2->im = ur * wi + ui * wr;
  p3->re = vr * wr + vi * wi;
  p3->im = vi * wr - vr * wi;
}

inline void ButterflyInverse(ComplexBin* x, unsigned k, unsigned q, double wr, double wi)
{
  ComplexBin* p0 = x + k;
  ComplexBin* p1 = p0 + q;
  ComplexBin* p2 = p1 + q;
  ComplexBin* p3 = p2 + q;
  const double cr = p2->re, ci = p2->im, dr = p3->re, di = p3->im;
  const double pr = cr * wr + ci * wi, pi = ci * wr - cr * wi; // c conj(w)
  const double qr = dr * wr - di * wi, qi = dr * wi + di * wr; // d w
  const double sr = pr + qr, si = pi + qi;                     // P + Q
  const double tr = pr - qr, ti = pi - qi;                     // P - Q
  const double ar = p0->re, ai = p0->im, br = p1->re, bi = p1->im;
  p0->re = ar + sr;
  p0->im = ai + si;
  p2->re = ar - sr;
  p2->im = ai - si;
  p1->re = br + ti; // b - i(P - Q)
  p1->im = bi - tr;
  p3->re = br - ti; // b + i(P - Q)
  p3->im = bi + tr;
}

// Butterflies without a twiddle (k = 0).
inline void ButterflyForward0(ComplexBin* x, unsigned q)
{
  ComplexBin* p0 = x;
  ComplexBin* p1 = p0 + q;
  ComplexBin* p2 = p1 + q;
  ComplexBin* p3 = p2 + q;
  const double ar = p0->re, ai = p0->im, br = p1->re, bi = p1->im;
  const double cr = p2->re, ci = p2->im, dr = p3->re, di = p3->im;
  p0->re = ar + cr;
  p0->im = ai + ci;
  p1->re = br + dr;
  p1->im = bi + di;
  const double er = ar - cr, ei = ai - ci;
  const double fr = br - dr, fi = bi - di;
  p2->re = er - fi;
  p2->im = ei + fr;
  p3->re = er + fi;
  p3->im = ei - fr;
}

inline void ButterflyInverse0(ComplexBin* x, unsigned q)
{
  ComplexBin* p0 = x;
  ComplexBin* p1 = p0 + q;
  ComplexBin* p2 = p1 + q;
  ComplexBin* p3 = p2 + q;
  const double pr = p2->re, pi = p2->im, qr = p3->re, qi = p3->im;
  const double sr = pr + qr, si = pi + qi;
  const double tr = pr - qr, ti = pi - qi;
  const double ar = p0->re, ai = p0->im, br = p1->re, bi = p1->im;
  p0->re = ar + sr;
  p0->im = ai + si;
  p2->re = ar - sr;
  p2->im = ai - si;
  p1->re = br + ti;
  p1->im = bi - tr;
  p3->re = br - ti;
  p3->im = bi + tr;
}

inline void Fft2(ComplexBin* x)
{
  const double ar = x[0].re, ai = x[0].im, br = x[1].re, bi = x[1].im;
  x[0].re = ar + br;
  x[0].im = ai + bi;
  x[1].re = ar - br;
  x[1].im = ai - bi;
}

inline void FftForward4(ComplexBin* x)
{
  ButterflyForward0(x, 1);
  Fft2(x);
}

inline void FftInverse4(ComplexBin* x)
{
  Fft2(x);
  ButterflyInverse0(x, 1);
}

#if VORANDEL_FFT_AVX
template <bool Inverse>
VORANDEL_AVX void Fft8Avx(ComplexBin* x);
template <bool Inverse>
VORANDEL_AVX void Fft16Avx(ComplexBin* x);
#endif

void FftForward8(ComplexBin* x)
{
#if VORANDEL_FFT_AVX
  if (gUseAvx) return Fft8Avx<false>(x);
#endif
  const double h = Sqrt2Half();
  ButterflyForward0(x, 2);
  ButterflyForward(x, 1, 2, h, h);
  FftForward4(x);
  Fft2(x + 4);
  Fft2(x + 6);
}

void FftInverse8(ComplexBin* x)
{
#if VORANDEL_FFT_AVX
  if (gUseAvx) return Fft8Avx<true>(x);
#endif
  const double h = Sqrt2Half();
  FftInverse4(x);
  Fft2(x + 4);
  Fft2(x + 6);
  ButterflyInverse0(x, 2);
  ButterflyInverse(x, 1, 2, h, h);
}

void FftForward16(ComplexBin* x)
{
#if VORANDEL_FFT_AVX
  if (gUseAvx) return Fft16Avx<false>(x);
#endif
  const double c = gTw16[0].re, s = gTw16[0].im, h = Sqrt2Half();
  ButterflyForward0(x, 4);
  ButterflyForward(x, 1, 4, c, s);
  ButterflyForward(x, 2, 4, h, h);
  ButterflyForward(x, 3, 4, s, c);
  FftForward8(x);
  FftForward4(x + 8);
  FftForward4(x + 12);
}

void FftInverse16(ComplexBin* x)
{
#if VORANDEL_FFT_AVX
  if (gUseAvx) return Fft16Avx<true>(x);
#endif
  const double c = gTw16[0].re, s = gTw16[0].im, h = Sqrt2Half();
  FftInverse8(x);
  FftInverse4(x + 8);
  FftInverse4(x + 12);
  ButterflyInverse0(x, 4);
  ButterflyInverse(x, 1, 4, c, s);
  ButterflyInverse(x, 2, 4, h, h);
  ButterflyInverse(x, 3, 4, s, c);
}

#if VORANDEL_FFT_AVX
// Two consecutive values of k, k + 1 (one register holds two bins), with their twiddles
// in w = (cos k, sin k, cos k+1, sin k+1). The same operations in the same order as
// ButterflyForward/Inverse, so both paths give the same numbers.
VORANDEL_AVX inline __m256d TimesI(__m256d z) // i z for both bins
{
  return _mm256_xor_pd(_mm256_permute_pd(z, 0x5), _mm256_set_pd(0.0, -0.0, 0.0, -0.0));
}

VORANDEL_AVX inline __m256d TimesW(__m256d z, __m256d wr, __m256d wi) // z w
{
  return _mm256_addsub_pd(_mm256_mul_pd(z, wr), _mm256_mul_pd(_mm256_permute_pd(z, 0x5), wi));
}

VORANDEL_AVX inline __m256d TimesConjW(__m256d z, __m256d wr, __m256d wi) // z conj(w)
{
  const __m256d t = _mm256_xor_pd(_mm256_mul_pd(_mm256_permute_pd(z, 0x5), wi), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0));
  return _mm256_add_pd(_mm256_mul_pd(z, wr), t);
}

VORANDEL_AVX inline void BflyForward(__m256d& a, __m256d& b, __m256d& c, __m256d& d, __m256d w)
{
  const __m256d e = _mm256_sub_pd(a, c);
  const __m256d fi = TimesI(_mm256_sub_pd(b, d));
  a = _mm256_add_pd(a, c);
  b = _mm256_add_pd(b, d);
  const __m256d wr = _mm256_movedup_pd(w);
  const __m256d wi = _mm256_permute_pd(w, 0xF);
  c = TimesW(_mm256_add_pd(e, fi), wr, wi);
  d = TimesConjW(_mm256_sub_pd(e, fi), wr, wi);
}

VORANDEL_AVX inline void BflyInverse(__m256d& a, __m256d& b, __m256d& c, __m256d& d, __m256d w)
{
  const __m256d wr = _mm256_movedup_pd(w);
  const __m256d wi = _mm256_permute_pd(w, 0xF);
  const __m256d pp = TimesConjW(c, wr, wi);
  const __m256d qq = TimesW(d, wr, wi);
  const __m256d s = _mm256_add_pd(pp, qq);
  const __m256d ti = TimesI(_mm256_sub_pd(pp, qq));
  c = _mm256_sub_pd(a, s);
  a = _mm256_add_pd(a, s);
  d = _mm256_add_pd(b, ti);
  b = _mm256_sub_pd(b, ti);
}

template <bool Inverse>
VORANDEL_AVX inline void ButterflyPair(ComplexBin* x, unsigned k, unsigned q, __m256d w)
{
  double* p0 = &x[k].re;
  double* p1 = &x[k + q].re;
  double* p2 = &x[k + 2 * q].re;
  double* p3 = &x[k + 3 * q].re;
  __m256d a = _mm256_loadu_pd(p0), b = _mm256_loadu_pd(p1), c = _mm256_loadu_pd(p2), d = _mm256_loadu_pd(p3);
  if (Inverse)
    BflyInverse(a, b, c, d, w);
  else
    BflyForward(a, b, c, d, w);
  _mm256_storeu_pd(p0, a);
  _mm256_storeu_pd(p1, b);
  _mm256_storeu_pd(p2, c);
  _mm256_storeu_pd(p3, d);
}

// Size 2 on the two bins of one register: (x0 + x1, x0 - x1).
VORANDEL_AVX inline __m256d Fft2Reg(__m256d r)
{
  const __m256d t = _mm256_permute2f128_pd(r, r, 0x1);
  return _mm256_blend_pd(_mm256_add_pd(r, t), _mm256_sub_pd(t, r), 0xC); // high lane: x0 - x1
}

// Forward size 4 on (x0, x1) in r0 and (x2, x3) in r1: the k = 0 butterfly, then size 2
// on x0, x1. Lane by lane the same sums as FftForward4.
VORANDEL_AVX inline void FftForward4Reg(__m256d& r0, __m256d& r1)
{
  const __m256d s = _mm256_add_pd(r0, r1); // (a + c, b + d)
  const __m256d d = _mm256_sub_pd(r0, r1); // (a - c, b - d)
  const __m256d lo = _mm256_permute2f128_pd(s, d, 0x20); // (s0, e)
  const __m256d hi = _mm256_permute2f128_pd(s, d, 0x31); // (s1, f)
  const __m256d h = _mm256_blend_pd(hi, TimesI(hi), 0xC); // (s1, i f)
  const __m256d o0 = _mm256_add_pd(lo, h);               // (s0 + s1, e + i f)
  const __m256d o1 = _mm256_sub_pd(lo, h);               // (s0 - s1, e - i f)
  r0 = _mm256_permute2f128_pd(o0, o1, 0x20);
  r1 = _mm256_permute2f128_pd(o0, o1, 0x31);
}

// Inverse size 4: size 2 on x0, x1, then the k = 0 butterfly, as FftInverse4.
VORANDEL_AVX inline void FftInverse4Reg(__m256d& r0, __m256d& r1)
{
  const __m256d m = Fft2Reg(r0);                                 // (a, b)
  const __m256d swapped = _mm256_permute2f128_pd(r1, r1, 0x1);   // (Q, P)
  const __m256d sum = _mm256_add_pd(r1, swapped);                // (P + Q, .)
  const __m256d diff = _mm256_sub_pd(r1, swapped);               // (P - Q, .)
  const __m256d z = _mm256_permute2f128_pd(sum, diff, 0x20);     // (S, T)
  const __m256d minusIT = _mm256_xor_pd(_mm256_permute_pd(z, 0x5), _mm256_set_pd(-0.0, 0.0, 0.0, 0.0));
  const __m256d n = _mm256_blend_pd(z, minusIT, 0xC);            // (S, -i T)
  r0 = _mm256_add_pd(m, n);                                      // (a + S, b - i T)
  r1 = _mm256_sub_pd(m, n);                                      // (a - S, b + i T)
}

// (w[k-1], w[k]) -> the exchanged factors of q - k - 1 and q - k: (sin k, cos k, sin k-1, cos k-1).
VORANDEL_AVX inline __m256d MirrorTwiddles(__m256d w)
{
  return _mm256_permute_pd(_mm256_permute2f128_pd(w, w, 0x1), 0x5);
}

// k = 2 .. q - 1, two per register.
template <bool Inverse>
VORANDEL_AVX void CombineAvx(ComplexBin* x, const ComplexBin* w, unsigned q)
{
  for (unsigned k = 2; k < q; k += 2) ButterflyPair<Inverse>(x, k, q, _mm256_loadu_pd(&w[k - 1].re));
}

// k, k + 1 and their mirrors q - k - 1, q - k for k = 1, 3, .., count - 3.
template <bool Inverse>
VORANDEL_AVX void CombineOctantAvx(ComplexBin* x, const ComplexBin* w, unsigned count)
{
  const unsigned q = 2 * count;
  for (unsigned k = 1; k + 2 < count; k += 2)
  {
    const __m256d tw = _mm256_loadu_pd(&w[k - 1].re);
    ButterflyPair<Inverse>(x, k, q, tw);
    ButterflyPair<Inverse>(x, q - k - 1, q, MirrorTwiddles(tw));
  }
}

// The written-out sizes 8 and 16 held in registers, two bins per register.
VORANDEL_AVX inline void FftForward8Reg(__m256d& r0, __m256d& r1, __m256d& r2, __m256d& r3)
{
  const double h = Sqrt2Half();
  BflyForward(r0, r1, r2, r3, _mm256_set_pd(h, h, 0.0, 1.0));
  FftForward4Reg(r0, r1);
  r2 = Fft2Reg(r2);
  r3 = Fft2Reg(r3);
}

VORANDEL_AVX inline void FftInverse8Reg(__m256d& r0, __m256d& r1, __m256d& r2, __m256d& r3)
{
  const double h = Sqrt2Half();
  FftInverse4Reg(r0, r1);
  r2 = Fft2Reg(r2);
  r3 = Fft2Reg(r3);
  BflyInverse(r0, r1, r2, r3, _mm256_set_pd(h, h, 0.0, 1.0));
}

template <bool Inverse>
VORANDEL_AVX void Fft8Avx(ComplexBin* x)
{
  double* p = &x[0].re;
  __m256d r0 = _mm256_loadu_pd(p), r1 = _mm256_loadu_pd(p + 4), r2 = _mm256_loadu_pd(p + 8), r3 = _mm256_loadu_pd(p + 12);
  if (Inverse)
    FftInverse8Reg(r0, r1, r2, r3);
  else
    FftForward8Reg(r0, r1, r2, r3);
  _mm256_storeu_pd(p, r0);
  _mm256_storeu_pd(p + 4, r1);
  _mm256_storeu_pd(p + 8, r2);
  _mm256_storeu_pd(p + 12, r3);
}

// Forward: the butterflies of k = 0, 1 and k = 2, 3, then sizes 8, 4, 4; inverse the
// other way round.
template <bool Inverse>
VORANDEL_AVX void Fft16Avx(ComplexBin* x)
{
  const double c = gTw16[0].re, s = gTw16[0].im, h = Sqrt2Half();
  const __m256d w01 = _mm256_set_pd(s, c, 0.0, 1.0), w23 = _mm256_set_pd(c, s, h, h);
  double* p = &x[0].re;
  __m256d r0 = _mm256_loadu_pd(p), r1 = _mm256_loadu_pd(p + 4), r2 = _mm256_loadu_pd(p + 8), r3 = _mm256_loadu_pd(p + 12);
  __m256d r4 = _mm256_loadu_pd(p + 16), r5 = _mm256_loadu_pd(p + 20), r6 = _mm256_loadu_pd(p + 24), r7 = _mm256_loadu_pd(p + 28);
  if (Inverse)
  {
    FftInverse8Reg(r0, r1, r2, r3);
    FftInverse4Reg(r4, r5);
    FftInverse4Reg(r6, r7);
    BflyInverse(r0, r2, r4, r6, w01);
    BflyInverse(r1, r3, r5, r7, w23);
  }
  else
  {
    BflyForward(r0, r2, r4, r6, w01);
    BflyForward(r1, r3, r5, r7, w23);
    FftForward8Reg(r0, r1, r2, r3);
    FftForward4Reg(r4, r5);
    FftForward4Reg(r6, r7);
  }
  _mm256_storeu_pd(p, r0);
  _mm256_storeu_pd(p + 4, r1);
  _mm256_storeu_pd(p + 8, r2);
  _mm256_storeu_pd(p + 12, r3);
  _mm256_storeu_pd(p + 16, r4);
  _mm256_storeu_pd(p + 20, r5);
  _mm256_storeu_pd(p + 24, r6);
  _mm256_storeu_pd(p + 28, r7);
}
#endif

template <bool Inverse>
inline void Butterfly(ComplexBin* x, unsigned k, unsigned q, double wr, double wi)
{
  if (Inverse)
    ButterflyInverse(x, k, q, wr, wi);
  else
    ButterflyForward(x, k, q, wr, wi);
}

template <bool Inverse>
inline void Butterfly0(ComplexBin* x, unsigned q)
{
  if (Inverse)
    ButterflyInverse0(x, q);
  else
    ButterflyForward0(x, q);
}

// Combining steps of sizes 32 to 512: q = n/4 = 2 * count values of k, k >= 1 taking entry
// k - 1 of the doubled table; two values of k per pass. The butterflies of one step touch
// disjoint values, so both directions run them in the same order.
template <bool Inverse>
void CombineQuadrant(ComplexBin* x, const ComplexBin* w, unsigned count)
{
  const unsigned q = 2 * count;
  Butterfly0<Inverse>(x, q);
  Butterfly<Inverse>(x, 1, q, w[0].re, w[0].im);
#if VORANDEL_FFT_AVX
  if (gUseAvx)
  {
    CombineAvx<Inverse>(x, w, q);
    return;
  }
#endif
  for (unsigned k = 2; k < q; k += 2)
  {
    Butterfly<Inverse>(x, k, q, w[k - 1].re, w[k - 1].im);
    Butterfly<Inverse>(x, k + 1, q, w[k].re, w[k].im);
  }
}

// Combining steps of sizes 1024 up from an octant table: k = 0 and k = n/8 apart, k and
// n/4 - k sharing entry k - 1 with cosine and sine exchanged.
template <bool Inverse>
void CombineOctant(ComplexBin* x, const ComplexBin* w, unsigned count)
{
  const unsigned q = 2 * count;
  const double h = Sqrt2Half();
  Butterfly0<Inverse>(x, q);
  Butterfly<Inverse>(x, count, q, h, h);
  unsigned first = 1;
#if VORANDEL_FFT_AVX
  if (gUseAvx)
  {
    CombineOctantAvx<Inverse>(x, w, count);
    first = count - 1; // the odd one left over
  }
#endif
  for (unsigned k = first; k < count; k++)
  {
    const double c = w[k - 1].re, s = w[k - 1].im;
    Butterfly<Inverse>(x, k, q, c, s);
    Butterfly<Inverse>(x, q - k, q, s, c);
  }
}

void FftCombineForward(ComplexBin* x, const ComplexBin* w, unsigned count) { CombineQuadrant<false>(x, w, count); }
void FftCombineInverse(ComplexBin* x, const ComplexBin* w, unsigned count) { CombineQuadrant<true>(x, w, count); }
void FftCombineForwardOctant(ComplexBin* x, const ComplexBin* w, unsigned count) { CombineOctant<false>(x, w, count); }
void FftCombineInverseOctant(ComplexBin* x, const ComplexBin* w, unsigned count) { CombineOctant<true>(x, w, count); }

// The fixed family of passes: each combines its size and calls the passes of n/2 and n/4.
#define VORANDEL_FFT_PASS(N, HALF, QUARTER, COMBINE, TABLE)                                \
  void FftForward##N(ComplexBin* x)                                                         \
  {                                                                                         \
    FftCombineForward##COMBINE(x, TABLE, N / 8);                                            \
    FftForward##HALF(x);                                                                    \
    FftForward##QUARTER(x + N / 2);                                                         \
    FftForward##QUARTER(x + 3 * N / 4);                                                     \
  }                                                                                         \
  void FftInverse##N(ComplexBin* x)                                                         \
  {                                                                                         \
    FftInverse##HALF(x);                                                                    \
    FftInverse##QUARTER(x + N / 2);                                                         \
    FftInverse##QUARTER(x + 3 * N / 4);                                                     \
    FftCombineInverse##COMBINE(x, TABLE, N / 8);                                            \
  }

VORANDEL_FFT_PASS(32, 16, 8, , gTw32)
VORANDEL_FFT_PASS(64, 32, 16, , gTw64)
VORANDEL_FFT_PASS(128, 64, 32, , gTw128)
VORANDEL_FFT_PASS(256, 128, 64, , gTw256)
VORANDEL_FFT_PASS(512, 256, 128, , gTw512)
VORANDEL_FFT_PASS(1024, 512, 256, Octant, gTw1024)
VORANDEL_FFT_PASS(2048, 1024, 512, Octant, gTw2048)
VORANDEL_FFT_PASS(4096, 2048, 1024, Octant, gTw4096)
VORANDEL_FFT_PASS(8192, 4096, 2048, Octant, gTw8192)
VORANDEL_FFT_PASS(16384, 8192, 4096, Octant, gTw16384)
#undef VORANDEL_FFT_PASS
} // namespace

void SplitRadixFft(ComplexBin* values, unsigned n, int inverse)
{
  if (!values || !FftIsValidSize(n)) return;
  FftPrepareTables();
  ComplexBin* x = values;
  if (!inverse)
  {
    switch (n)
    {
      case 2: Fft2(x); break;
      case 4: FftForward4(x); break;
      case 8: FftForward8(x); break;
      case 16: FftForward16(x); break;
      case 32: FftForward32(x); break;
      case 64: FftForward64(x); break;
      case 128: FftForward128(x); break;
      case 256: FftForward256(x); break;
      case 512: FftForward512(x); break;
      case 1024: FftForward1024(x); break;
      case 2048: FftForward2048(x); break;
      case 4096: FftForward4096(x); break;
      case 8192: FftForward8192(x); break;
      case 16384: FftForward16384(x); break;
      case 32768:
        FftCombineForwardOctant(x, gTw32768, 4096);
        FftForward16384(x);
        FftForward8192(x + 16384);
        FftForward8192(x + 24576);
        break;
      default: break;
    }
  }
  else
  {
    switch (n)
    {
      case 2: Fft2(x); break;
      case 4: FftInverse4(x); break;
      case 8: FftInverse8(x); break;
      case 16: FftInverse16(x); break;
      case 32: FftInverse32(x); break;
      case 64: FftInverse64(x); break;
      case 128: FftInverse128(x); break;
      case 256: FftInverse256(x); break;
      case 512: FftInverse512(x); break;
      case 1024: FftInverse1024(x); break;
      case 2048: FftInverse2048(x); break;
      case 4096: FftInverse4096(x); break;
      case 8192: FftInverse8192(x); break;
      case 16384: FftInverse16384(x); break;
      case 32768:
        FftInverse16384(x);
        FftInverse8192(x + 16384);
        FftInverse8192(x + 24576);
        FftCombineInverseOctant(x, gTw32768, 4096);
        break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Real transform: n real samples as n/2 complex values z[m] = x[2m] + i x[2m+1].

namespace
{
// e^(i 2 pi k / n) for 0 < k <= n/4, from the table that serves size n (table, null for
// n = 4 and 8).
inline void RealTwiddle(unsigned n, const ComplexBin* table, unsigned k, double& wr, double& wi)
{
  const unsigned q = n / 4;
  if (k == q)
  {
    wr = 0.0;
    wi = 1.0;
  }
  else if (n <= 16 && !table) // n = 8, k = 1
  {
    wr = wi = Sqrt2Half();
  }
  else if (n <= 512 || k < n / 8)
  {
    wr = table[k - 1].re;
    wi = table[k - 1].im;
  }
  else if (k == n / 8)
  {
    wr = wi = Sqrt2Half();
  }
  else
  {
    wr = table[q - k - 1].im;
    wi = table[q - k - 1].re;
  }
}

#if VORANDEL_FFT_AVX
// FftRealSplit's step for k .. k + 3 and their partners h - k .. h - k - 3 in the parts form
// of FftAvxParts.h, for k = lo, lo + 4, .. while k + 3 < end, with the twiddles of k .. k + 3
// from table entries k - 1 .. k + 2, or, when mirrored, from entries q - k - 1 .. q - k - 4
// with cosine and sine exchanged. The scalar step's operations in its order: the same
// numbers. Returns the first k left.
template <bool Inverse>
VORANDEL_AVX unsigned RealSplitRunsAvx(ComplexBin* z, const int* row, unsigned h, unsigned lo, unsigned end,
                                       const ComplexBin* table, bool mirrored)
{
  using namespace fft_avx;
  const unsigned q = h / 2;
  unsigned k = lo;
  for (; k + 3 < end; k += 4)
  {
    const Parts p = Gather(z, row + k, 1), m = Gather(z, row + h - k, -1);
    Parts w;
    if (!mirrored)
      w = LoadRun(table + k - 1);
    else
    {
      const Parts back = LoadRunBack(table + q - k - 1);
      w = Parts{back.im, back.re};
    }
    const __m256d sr = _mm256_add_pd(p.re, m.re), si = _mm256_sub_pd(p.im, m.im);
    const __m256d dr = _mm256_sub_pd(p.re, m.re), di = _mm256_add_pd(p.im, m.im);
    Parts outP, outM;
    if (!Inverse)
    {
      // g = conj(w) D; p = (sr + gi, si - gr), m = (sr - gi, -si - gr)
      const __m256d gr = _mm256_add_pd(_mm256_mul_pd(dr, w.re), _mm256_mul_pd(di, w.im));
      const __m256d gi = _mm256_sub_pd(_mm256_mul_pd(di, w.re), _mm256_mul_pd(dr, w.im));
      outP = Parts{_mm256_add_pd(sr, gi), _mm256_sub_pd(si, gr)};
      outM = Parts{_mm256_sub_pd(sr, gi), _mm256_sub_pd(Negated(si), gr)};
    }
    else
    {
      // g = w D; p = (sr - gi, si + gr), m = (sr + gi, -si + gr)
      const __m256d gr = _mm256_sub_pd(_mm256_mul_pd(dr, w.re), _mm256_mul_pd(di, w.im));
      const __m256d gi = _mm256_add_pd(_mm256_mul_pd(dr, w.im), _mm256_mul_pd(di, w.re));
      outP = Parts{_mm256_sub_pd(sr, gi), _mm256_add_pd(si, gr)};
      outM = Parts{_mm256_add_pd(sr, gi), _mm256_add_pd(Negated(si), gr)};
    }
    Scatter(z, row + k, 1, outP);
    Scatter(z, row + h - k, -1, outM);
  }
  return k;
}
#endif

// Forward: Z (size h = n/2, slot order) -> twice the real DFT, bins 0 and n/2 packed in
// element 0. Inverse: the reverse, so that the inverse of the forward of x is 2n x.
void FftRealSplit(ComplexBin* z, unsigned n, bool inverse)
{
  const unsigned h = n / 2;
  const int* row = gSlots + (h - 2);
  const double z0r = z[0].re, z0i = z[0].im;
  if (!inverse)
  {
    z[0].re = 2.0 * (z0r + z0i);
    z[0].im = 2.0 * (z0r - z0i);
  }
  else
  {
    z[0].re = z0r + z0i;
    z[0].im = z0r - z0i;
  }
  const ComplexBin* table = nullptr;
  if (n >= 16)
  {
    unsigned bits = 0;
    while ((1u << bits) < n) bits++;
    table = FftTwiddleTables[bits - 4];
  }
  unsigned k = 1;
  auto step = [&](unsigned k) {
    double wr, wi;
    RealTwiddle(n, table, k, wr, wi);
    ComplexBin* p = z + row[k];
    ComplexBin* m = z + row[h - k];
    const double pr = p->re, pi = p->im, mr = m->re, mi = m->im;
    const double sr = pr + mr, si = pi - mi; // p + conj(m)
    const double dr = pr - mr, di = pi + mi; // p - conj(m)
    if (!inverse)
    {
      // X[k] = S - i conj(w) D, X[h-k] = conj(S) - i conj(conj(w) D)
      const double gr = dr * wr + di * wi, gi = di * wr - dr * wi; // conj(w) D
      p->re = sr + gi;
      p->im = si - gr;
      if (m != p)
      {
        m->re = sr - gi;
        m->im = -si - gr;
      }
    }
    else
    {
      // Z[k] = S + i w D, Z[h-k] = conj(S) + i conj(w D)
      const double gr = dr * wr - di * wi, gi = dr * wi + di * wr; // w D
      p->re = sr - gi;
      p->im = si + gr;
      if (m != p)
      {
        m->re = sr + gi;
        m->im = -si + gr;
      }
    }
  };
#if VORANDEL_FFT_AVX
  if (gUseAvx && n >= 32)
  {
    // Runs through the table read forwards (all of a quadrant table, the first octant of
    // an octant table), then backwards (the second octant); the bins left one by one.
    const unsigned direct = n <= 512 ? h / 2 : n / 8;
    const auto runs = inverse ? RealSplitRunsAvx<true> : RealSplitRunsAvx<false>;
    for (k = runs(z, row, h, 1, direct, table, false); k <= direct; k++) step(k);
    if (n > 512) k = runs(z, row, h, k, h / 2, table, true);
  }
#endif
  for (; k <= h / 2; k++) step(k);
}
} // namespace

void RealSplitRadixFft(ComplexBin* values, unsigned n, int inverse)
{
  if (!values || !FftIsValidSize(n)) return;
  FftPrepareTables();
  if (n == 2)
  {
    const double p = values[0].re, q = values[0].im;
    const double scale = inverse ? 1.0 : 2.0;
    values[0].re = scale * (p + q);
    values[0].im = scale * (p - q);
    return;
  }
  if (!inverse)
  {
    SplitRadixFft(values, n / 2, 0);
    FftRealSplit(values, n, false);
  }
  else
  {
    FftRealSplit(values, n, true);
    SplitRadixFft(values, n / 2, 1);
  }
}

// ---------------------------------------------------------------------------------------

void FftComplexMultiply(ComplexBin* out, const ComplexBin* a, const ComplexBin* b, int n)
{
  if (!out || !a || !b || n < 2 || (n & 1)) return;
  // Each element is read before it is written, so out may be a.
  for (int i = 0; i < n; i++)
  {
    const double ar = a[i].re, ai = a[i].im, br = b[i].re, bi = b[i].im;
    out[i].re = ar * br - ai * bi;
    out[i].im = ar * bi + ai * br;
  }
}

void FftComplexMultiply(ComplexBin* values, const ComplexBin* factors, int n)
{
  FftComplexMultiply(values, values, factors, n);
}

void FftComplexMultiplyAdd(ComplexBin* out, const ComplexBin* a, const ComplexBin* b, int n)
{
  if (!out || !a || !b || n < 2 || (n & 1)) return;
  for (int i = 0; i < n; i++)
  {
    const double ar = a[i].re, ai = a[i].im, br = b[i].re, bi = b[i].im;
    out[i].re = out[i].re + (ar * br - ai * bi);
    out[i].im = out[i].im + (ar * bi + ai * br);
  }
}
