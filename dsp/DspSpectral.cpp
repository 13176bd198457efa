/*
 * Converts between complex bins, magnitudes, phases and decibels, and reorders or reweights values
 * by the phase step from bin to bin. Where a vector form exists, it handles the leading groups and
 * returns how many values it did, and the portable loop goes on from that index, covering the
 * remainder or the whole array when the processor lacks the instructions. Phase work rests on
 * StepsToReach, which counts the whole turns to add; StepPosition turns a step into a position on
 * a scale of n, from which the bin tables are made. Those tables drive the permutations in
 * AlongPhaseSteps and the weights in ReweightMagnitudes.
 */
#include "dsp/DspSpectral.h"

#include "dsp/DspArithmetic.h"
#include "dsp/DspConversions.h"
#include "dsp/DspStatistics.h"
#include "dsp/DspUtils.h"
#include "dsp/Fft.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Undefined on other processors, where the #if tests below read it as 0 and only the portable
// loops remain. The vector functions carry their own target attributes, so they must be reached
// only after the FftUsesAvx or FftUsesAvx2 check at run time.
#define VORANDEL_SPECTRAL_AVX 1
#endif

namespace DspUtils
{
namespace
{
const double kPi = 3.141592653589793;

// Has no guard for 0, whose logarithm is minus infinity; callers that need a floor test the value
// first.
inline double Db(double x) { return std::log(std::fabs(x)) * kDbPerNeper; }

bool SizeTo(WDL_TypedBuf<double>& out, int n)
{
  out.Resize(n);
  return out.GetSize() == n;
}

// Smallest k >= 0 with v + k 2pi >= b, for finite values (0 otherwise). Jumps straight to
// the answer, so a huge gap never turns into a long loop. The jump is at most a step off,
// and the correction is capped: where the values are so large that one step of 2pi, or one
// of k, no longer changes a sum, an uncapped correction never ended.
double StepsToReach(double v, double b)
{
  if (!std::isfinite(v) || !std::isfinite(b) || v >= b) return 0.0;
  // For v = -7 and b = 0 the quotient is 1.11 and k becomes 2: one turn reaches only -0.72, two
  // reach 5.57.
  double k = std::ceil((b - v) / kTwoPi);
  for (int i = 0; i < 4 && v + k * kTwoPi < b; i++) k += 1.0;
  for (int i = 0; i < 4 && k > 1.0 && v + (k - 1.0) * kTwoPi >= b; i++) k -= 1.0;
  return k;
}

// The phase step from bin i - 1 to bin i, raised by 2pi while negative; 0 when not finite.
inline double PhaseStep(const double* p, int i)
{
  const double d = p[i] - p[i - 1];
  if (!std::isfinite(d)) return 0.0;
  // Only negative steps are changed: -1 becomes 5.28, while a step of 7 stays 7 although it
  // exceeds a full turn.
  return d + StepsToReach(d, 0.0) * kTwoPi;
}

// A full turn corresponds to n, so with n = 8 a step of a quarter turn gives position 2.
inline double StepPosition(const double* p, int i, int n) { return n * PhaseStep(p, i) / kTwoPi; }
} // namespace

// Maps minDb to 0 and maxDb to 1 without clipping: on a range of -60 to 0, -15 dB gives 0.75. The
// two limits must differ, and x = 0 gives an infinite result.
double DbPositionUnguarded(double x, double minDb, double maxDb) { return (Db(x) - minDb) / (maxDb - minDb); }

double PositionToAmplitude(double t, double minDb, double maxDb) { return DecibelsToAmplitude(t * (maxDb - minDb) + minDb); }

double AverageInDecibels(double x, double y, double minDb, double maxDb)
{
  (void)maxDb; // the positions' common scale cancels out
  // A value near 0 counts as minDb, since its own logarithm would pull the average towards minus
  // infinity.
  const double dx = (std::fabs(x) < 1e-16) ? minDb : Db(x);
  const double dy = (std::fabs(y) < 1e-16) ? minDb : Db(y);
  // Averaging decibels gives the geometric mean of the magnitudes: 0.01 and 1 are -40 and 0 dB, so
  // the result is -20 dB, or 0.1. Signs are lost.
  return DecibelsToAmplitude((dx + dy) * 0.5);
}

void ToDecibelsRaw(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in)
{
  const int n = in.GetSize();
  if (&out != &in) out.Set(in.Get(), n);
  if (out.GetSize() != n) return;
  for (int i = 0; i < n; i++) out.Get()[i] = Db(out.Get()[i]);
}

#if VORANDEL_SPECTRAL_AVX
namespace
{
// ln |x| in dB for groups of four normal, finite values above eps, by the classic
// reduction: |x| = 2^k m with m in [sqrt(2)/2, sqrt(2)), f = m - 1, s = f / (2 + f), and
// ln(1 + f) = f - f^2/2 + s (f^2/2 + R(s^2)) with the minimax polynomial R; k ln 2 is added
// in two parts so that it loses nothing. G groups go through every step side by side: one
// group's chain of dependent steps is long, and the processor overlaps the independent
// chains only when they come close together. Every lane's value is the same for any G.
template <int G>
__attribute__((target("avx2"), always_inline)) inline void LogDbGroups(__m256d* x)
{
  const __m256i mantissaMask = _mm256_set1_epi64x(0x000FFFFFFFFFFFFFll);
  const __m256i oneBits = _mm256_set1_epi64x(0x3FF0000000000000ll);
  const __m256i twoTo52Bits = _mm256_set1_epi64x(0x4330000000000000ll);
  const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d lg1 = _mm256_set1_pd(6.666666666666735130e-01), lg2 = _mm256_set1_pd(3.999999999940941908e-01);
  const __m256d lg3 = _mm256_set1_pd(2.857142874366239149e-01), lg4 = _mm256_set1_pd(2.222219843214978396e-01);
  const __m256d lg5 = _mm256_set1_pd(1.818357216161805012e-01), lg6 = _mm256_set1_pd(1.531383769920937332e-01);
  const __m256d lg7 = _mm256_set1_pd(1.479819860511658591e-01);
  const __m256d ln2Hi = _mm256_set1_pd(6.93147180369123816490e-01), ln2Lo = _mm256_set1_pd(1.90821492927058770002e-10);
  __m256d k[G], f[G], s[G], z[G], w[G], t1[G], t2[G], hfsq[G];
  for (int g = 0; g < G; ++g)
  {
    // The sign bit must already be clear, because the shift by 52 would carry it into the
    // exponent. LogDomain::Take clears it, and also keeps out subnormal values, which lack the
    // leading 1 that the OR with oneBits supplies.
    const __m256i bits = _mm256_castpd_si256(x[g]);
    __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, mantissaMask), oneBits)); // [1, 2)
    // The biased exponent as a double: its bits under those of 2^52, minus 2^52.
    const __m256i biased = _mm256_srli_epi64(bits, 52);
    k[g] = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(biased, twoTo52Bits)), twoTo52);
    k[g] = _mm256_sub_pd(k[g], _mm256_set1_pd(1023.0));
    // Halving the upper part of [1, 2) centres m around 1. For x = 3, m = 1.5 and k = 1 become m =
    // 0.75 and k = 2, so f is -0.25 and 4 * 0.75 is still 3.
    const __m256d above = _mm256_cmp_pd(m, _mm256_set1_pd(1.4142135623730951), _CMP_GT_OQ);
    m = _mm256_blendv_pd(m, _mm256_mul_pd(m, half), above);
    k[g] = _mm256_add_pd(k[g], _mm256_and_pd(above, one));
    f[g] = _mm256_sub_pd(m, one);
  }
  // With f between about -0.293 and 0.414, |s| stays below 0.172 and z below 0.03, the small range
  // for which the polynomial's few terms suffice.
  for (int g = 0; g < G; ++g) s[g] = _mm256_div_pd(f[g], _mm256_add_pd(_mm256_set1_pd(2.0), f[g]));
  for (int g = 0; g < G; ++g) z[g] = _mm256_mul_pd(s[g], s[g]);
  for (int g = 0; g < G; ++g) w[g] = _mm256_mul_pd(z[g], z[g]);
  // t1 = w (lg2 + w (lg4 + w lg6)), t2 = z (lg1 + w (lg3 + w (lg5 + w lg7))), step by step.
  for (int g = 0; g < G; ++g)
  {
    // t1 collects the even powers of z and t2 the odd ones. Both advance in w = z * z, so neither
    // waits for the other.
    t1[g] = _mm256_add_pd(lg4, _mm256_mul_pd(w[g], lg6));
    t2[g] = _mm256_add_pd(lg5, _mm256_mul_pd(w[g], lg7));
  }
  for (int g = 0; g < G; ++g)
  {
    t1[g] = _mm256_mul_pd(w[g], _mm256_add_pd(lg2, _mm256_mul_pd(w[g], t1[g])));
    t2[g] = _mm256_add_pd(lg3, _mm256_mul_pd(w[g], t2[g]));
  }
  for (int g = 0; g < G; ++g)
  {
    t2[g] = _mm256_mul_pd(z[g], _mm256_add_pd(lg1, _mm256_mul_pd(w[g], t2[g])));
    hfsq[g] = _mm256_mul_pd(half, _mm256_mul_pd(f[g], f[g]));
  }
  for (int g = 0; g < G; ++g)
  {
    const __m256d r = _mm256_add_pd(t2[g], t1[g]);
    // k ln2_hi - ((hfsq - (s (hfsq + R) + k ln2_lo)) - f)
    const __m256d inner = _mm256_add_pd(_mm256_mul_pd(s[g], _mm256_add_pd(hfsq[g], r)), _mm256_mul_pd(k[g], ln2Lo));
    // The grouping matters: the small terms are combined first and the large k * ln2Hi comes in
    // last, so regrouping would lose low bits.
    const __m256d ln = _mm256_sub_pd(_mm256_mul_pd(k[g], ln2Hi), _mm256_sub_pd(_mm256_sub_pd(hfsq[g], inner), f[g]));
    x[g] = _mm256_mul_pd(ln, _mm256_set1_pd(kDbPerNeper));
  }
}

// Which values the vector logarithm takes: normal, finite and above eps. Take loads a
// group's magnitudes and says whether all four are such values.
struct LogDomain
{
  // lowest is never under the smallest normal double, even for an eps of 0, which keeps subnormals
  // away from the bit arithmetic in LogDbGroups.
  __m256d absMask, lowest, highest;

  __attribute__((target("avx2"))) explicit LogDomain(double eps)
    : absMask(_mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll))),
      lowest(_mm256_set1_pd(eps > 2.2250738585072014e-308 ? eps : 2.2250738585072014e-308)),
      highest(_mm256_set1_pd(1.7976931348623157e308))
  {
  }

  __attribute__((target("avx2"), always_inline)) bool Take(__m256d& x, const double* in) const
  {
    x = _mm256_and_pd(_mm256_loadu_pd(in), absMask);
    // The ordered comparisons are false for NaN, and infinity fails the upper limit. x is filled
    // in either case, so it may be used only when the result is true.
    const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(x, lowest, _CMP_GT_OQ), _mm256_cmp_pd(x, highest, _CMP_LE_OQ));
    return _mm256_movemask_pd(ok) == 0xF;
  }
};

// One group of four at out + i; a group with any other value is left to the exact form.
__attribute__((target("avx2"), always_inline)) inline void DecibelsOfGroup(double* out, const double* in, int i,
                                                                           const LogDomain& domain, double eps,
                                                                           double floorDb)
{
  __m256d x[1];
  // A single unsuitable value, such as a 0, sends all four through ValueToDecibels, which applies
  // eps and floorDb.
  if (!domain.Take(x[0], in + i))
  {
    for (int j = i; j < i + 4; ++j) out[j] = ValueToDecibels(in[j], eps, floorDb);
    return;
  }
  LogDbGroups<1>(x);
  _mm256_storeu_pd(out + i, x[0]);
}

// Returns how many values were done. out may be in: each step reads its values before it
// writes them.
__attribute__((target("avx2"))) int DecibelsAvx2(double* out, const double* in, int n, double eps, double floorDb)
{
  const LogDomain domain(eps);
  int i = 0;
  for (; i + 16 <= n; i += 16)
  {
    __m256d x[4];
    bool all = true;
    // The &= does not stop at the first failure, so the four groups are all loaded before the
    // decision.
    for (int g = 0; g < 4; ++g) all &= domain.Take(x[g], in + i + 4 * g);
    if (!all)
    {
      // Nothing of this block has been stored yet, so reading it again from in is correct even
      // when out is in.
      for (int g = 0; g < 4; ++g) DecibelsOfGroup(out, in, i + 4 * g, domain, eps, floorDb);
      continue;
    }
    LogDbGroups<4>(x);
    for (int g = 0; g < 4; ++g) _mm256_storeu_pd(out + i + 4 * g, x[g]);
  }
  for (; i + 4 <= n; i += 4) DecibelsOfGroup(out, in, i, domain, eps, floorDb);
  // A multiple of 4: for n = 23 one block of 16 and one group of 4 are done, and the caller
  // finishes the last 3.
  return i;
}

} // namespace
#endif

void ToDecibelsFast(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double eps, double floorDb)
{
  const int n = in.GetSize();
  out.Resize(n); // a no-op when out is in
  if (out.GetSize() != n) return;
  const double* src = in.Get();
  double* dst = out.Get();
  int i = 0;
#if VORANDEL_SPECTRAL_AVX
  if (FftUsesAvx2()) i = DecibelsAvx2(dst, src, n, eps, floorDb);
#endif
  for (; i < n; i++) dst[i] = ValueToDecibels(src[i], eps, floorDb);
}

void ToDecibelsInPlace(WDL_TypedBuf<double>& buffer, double eps, double floorDb)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = ValueToDecibels(buffer.Get()[i], eps, floorDb);
}

double ValueToDecibelsAbove(double x, double eps, double floorDb)
{
  (void)eps;
  // NaN fails the comparison and therefore yields floorDb.
  const double d = (std::fabs(x) > 1e-8) ? Db(x) : floorDb;
  return std::max(floorDb, d);
}

double ValueToUnitDecibels(double x, double eps, double minDb)
{
  if (!(minDb < 0.0)) return 0.0; // no range to map onto
  const double d = (std::fabs(x) > eps) ? Db(x) : minDb;
  // Gives 0 at minDb or below and 1 at 0 dB: with minDb = -60, -15 dB becomes 45 / 60 = 0.75.
  // Values above 0 dB go beyond 1.
  return (std::max(d, minDb) - minDb) / -minDb;
}

void ToUnitDecibels(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double eps, double minDb)
{
  const int n = in.GetSize();
  if (&out != &in && !SizeTo(out, n)) return;
  for (int i = 0; i < n; i++) out.Get()[i] = ValueToUnitDecibels(in.Get()[i], eps, minDb);
}

void ToUnitDecibelsInPlace(WDL_TypedBuf<double>& buffer, double eps, double minDb)
{
  ToUnitDecibels(buffer, buffer, eps, minDb);
}

void DecibelsToAmplitudes(WDL_TypedBuf<double>& buffer)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = DecibelsToAmplitude(buffer.Get()[i]);
}

double UnitDecibelsToValue(double u, double eps, double minDb)
{
  (void)eps;
  return DecibelsToAmplitude(minDb * (1.0 - std::max(u, minDb)));
}

void UnitDecibelsToValues(WDL_TypedBuf<double>& buffer, double eps, double minDb)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = UnitDecibelsToValue(buffer.Get()[i], eps, minDb);
}

void PolarToComplex(double out[2], double m, double p)
{
  out[0] = m * std::cos(p);
  out[1] = m * std::sin(p);
}

void ComplexToPolar(double* m, double* p, double re, double im)
{
  // Either pointer may be null when only the other result is wanted.
  if (m) *m = std::sqrt(re * re + im * im);
  if (p) *p = std::atan2(im, re);
}

double SafeAtan2(double y, double x)
{
  // The comparison also matches -0.0, so the sign of a zero has no effect: std::atan2(-0.0, -1.0)
  // is -pi, while this gives pi. The origin gives 0.
  if (y == 0.0) return (x < 0.0) ? kPi : 0.0;
  if (x == 0.0) return (y > 0.0) ? kPi / 2 : -kPi / 2;
  return std::atan2(y, x);
}

void SpectrumToMagnitudes(WDL_TypedBuf<double>& out, const WDL_TypedBuf<ComplexBin>& spectrum)
{
  const int n = spectrum.GetSize();
  if (!SizeTo(out, n)) return;
  SpectrumToMagnitudes(out.Get(), spectrum.Get(), n);
}

#if VORANDEL_SPECTRAL_AVX
namespace
{
// The magnitudes of four bins. The horizontal add forms re * re + im * im in that order and
// the square root is correctly rounded, so every magnitude equals the portable loop's.
// re * re + im * im of four bins, in the lane order 0, 2, 1, 3.
__attribute__((target("avx"), always_inline)) inline __m256d Powers4(const ComplexBin* bins)
{
  // Loading through the first re treats four bins as eight doubles in a row, so ComplexBin must
  // stay exactly re followed by im, without padding or further fields.
  const double* p = &bins[0].re;
  const __m256d a = _mm256_loadu_pd(p);     // re0 im0 re1 im1
  const __m256d b = _mm256_loadu_pd(p + 4); // re2 im2 re3 im3
  return _mm256_hadd_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(b, b));
}

__attribute__((target("avx"), always_inline)) inline __m256d Magnitudes4(const ComplexBin* bins)
{
  const __m256d h = Powers4(bins); // m0 m2 | m1 m3
  const __m128d lo = _mm256_castpd256_pd128(h);
  const __m128d hi = _mm256_extractf128_pd(h, 1);
  // The horizontal add works within 128-bit halves and leaves the order 0, 2, 1, 3. Unpacking the
  // two halves gives the pairs 0, 1 and 2, 3, which are joined in bin order.
  const __m256d ordered = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_unpacklo_pd(lo, hi)),
                                               _mm_unpackhi_pd(lo, hi), 1);
  return _mm256_sqrt_pd(ordered);
}

__attribute__((target("avx"))) int MagnitudesAvx(double* out, const ComplexBin* bins, int n)
{
  int i = 0;
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, Magnitudes4(bins + i));
  return i;
}

// Magnitudes4, with ok cleared in the lanes whose magnitude is not finite.
__attribute__((target("avx"), always_inline)) inline __m256d FiniteMagnitudes4(const ComplexBin* bins, __m256d& ok)
{
  const __m256d m = Magnitudes4(bins);
  // Infinity and NaN both fail the comparison with infinity. The AND makes a failure stick until
  // the end, so one test after the loop replaces a branch in each step.
  ok = _mm256_and_pd(ok, _mm256_cmp_pd(m, _mm256_set1_pd(HUGE_VAL), _CMP_LT_OQ));
  return m;
}

__attribute__((target("avx"), always_inline)) inline __m256d AllLanes()
{
  return _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
}

// Four bins per step; *finite cleared when a magnitude is not.
template <bool kTwo>
__attribute__((target("avx"))) int MonoMagnitudesAvx(double* mono, const ComplexBin* a, const ComplexBin* b, int n,
                                                     double factor, bool* finite)
{
  const __m256d f = _mm256_set1_pd(factor);
  const __m256d half = _mm256_set1_pd(0.5);
  __m256d ok = AllLanes();
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    const __m256d ma = FiniteMagnitudes4(a + i, ok);
    __m256d m = _mm256_mul_pd(ma, f);
    // kTwo is a template constant: with false this block is never run and b, which is null then,
    // is not read.
    if (kTwo)
    {
      const __m256d mb = FiniteMagnitudes4(b + i, ok);
      m = _mm256_mul_pd(_mm256_add_pd(m, _mm256_mul_pd(mb, f)), half);
    }
    _mm256_storeu_pd(mono + i, m);
  }
  // The flag is only ever cleared here, so the caller must start it at true.
  if (_mm256_movemask_pd(ok) != 0xF) *finite = false;
  return i;
}

// Four bins per step: the read-mode pair of mixes; *finite cleared as above.
template <bool kTwo>
__attribute__((target("avx"))) int DryWetMonoAvx(double* dryMono, double* wetMono, const ComplexBin* a,
                                                 const ComplexBin* b, int n, double factor, double w, bool* finite)
{
  const __m256d f = _mm256_set1_pd(factor);
  const __m256d wet = _mm256_set1_pd(w), dry = _mm256_set1_pd(1.0 - w);
  const __m256d half = _mm256_set1_pd(0.5);
  __m256d ok = AllLanes();
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    const __m256d ma = FiniteMagnitudes4(a + i, ok);
    __m256d d = ma;
    // Keep the grouping the same as in the portable loop of DryWetMonoMagnitudes; another order of
    // the products would round differently between the leading bins and the remainder.
    __m256d x = _mm256_add_pd(_mm256_mul_pd(ma, dry), _mm256_mul_pd(_mm256_mul_pd(ma, f), wet));
    if (kTwo)
    {
      const __m256d mb = FiniteMagnitudes4(b + i, ok);
      const __m256d xb = _mm256_add_pd(_mm256_mul_pd(mb, dry), _mm256_mul_pd(_mm256_mul_pd(mb, f), wet));
      d = _mm256_mul_pd(_mm256_add_pd(d, mb), half);
      x = _mm256_mul_pd(_mm256_add_pd(x, xb), half);
    }
    _mm256_storeu_pd(dryMono + i, d);
    _mm256_storeu_pd(wetMono + i, x);
  }
  if (_mm256_movemask_pd(ok) != 0xF) *finite = false;
  return i;
}

// Four bins per step: whether re * re + im * im is finite for every bin.
__attribute__((target("avx"))) int PowersFiniteAvx(const ComplexBin* bins, int n, bool* finite)
{
  const __m256d inf = _mm256_set1_pd(HUGE_VAL);
  __m256d ok = AllLanes();
  int i = 0;
  // No square root is needed: it is finite exactly when the sum of squares is.
  for (; i + 4 <= n; i += 4) ok = _mm256_and_pd(ok, _mm256_cmp_pd(Powers4(bins + i), inf, _CMP_LT_OQ));
  if (_mm256_movemask_pd(ok) != 0xF) *finite = false;
  return i;
}

// Four bins per step: the lower bins scaled, their conjugates written in reverse order.
__attribute__((target("avx"))) int ScaleAndMirrorAvx(ComplexBin* bins, int h, double factor)
{
  const __m256d f = _mm256_set1_pd(factor);
  // The arguments run from the highest lane to the lowest, so the sign bits fall on lanes 1 and 3,
  // the two im values.
  const __m256d negIm = _mm256_castsi256_pd(_mm256_set_epi64x(int64_t(0x8000000000000000ull), 0,
                                                              int64_t(0x8000000000000000ull), 0));
  int k = 1;
  // For h = 8 the steps start at k = 1, 3 and 5. The first writes bins 1 and 2 and their mirrors
  // 15 and 14; the last stops at bin 6, leaving bin 7 to the caller. Mirrors land above h, so they
  // never overwrite a lower bin still to be read.
  for (; k + 2 <= h; k += 2)
  {
    const __m256d v = _mm256_mul_pd(_mm256_loadu_pd(&bins[k].re), f); // bins k, k + 1
    _mm256_storeu_pd(&bins[k].re, v);
    const __m256d swapped = _mm256_permute2f128_pd(v, v, 0x01); // bins k + 1, k
    _mm256_storeu_pd(&bins[2 * h - k - 1].re, _mm256_xor_pd(swapped, negIm));
  }
  return k;
}
} // namespace
#endif

void SpectrumToMagnitudes(double* out, const ComplexBin* bins, int n)
{
  int i = 0;
#if VORANDEL_SPECTRAL_AVX
  if (FftUsesAvx()) i = MagnitudesAvx(out, bins, n);
#endif
  for (; i < n; i++) out[i] = std::sqrt(bins[i].re * bins[i].re + bins[i].im * bins[i].im);
}

// A null b means one channel; otherwise the result is the mean of both. The n outputs are written
// even when the return value is false, and that value concerns the magnitudes before factor is
// applied.
bool MonoMagnitudes(double* mono, const ComplexBin* a, const ComplexBin* b, int n, double factor)
{
  bool finite = true;
  int i = 0;
#if VORANDEL_SPECTRAL_AVX
  if (FftUsesAvx())
    i = b ? MonoMagnitudesAvx<true>(mono, a, b, n, factor, &finite) : MonoMagnitudesAvx<false>(mono, a, b, n, factor, &finite);
#endif
  for (; i < n; i++)
  {
    const double ma = std::sqrt(a[i].re * a[i].re + a[i].im * a[i].im);
    finite = finite && std::isfinite(ma);
    double m = ma * factor;
    if (b)
    {
      const double mb = std::sqrt(b[i].re * b[i].re + b[i].im * b[i].im);
      finite = finite && std::isfinite(mb);
      m = (m + mb * factor) * 0.5;
    }
    mono[i] = m;
  }
  return finite;
}

bool DryWetMonoMagnitudes(double* dryMono, double* wetMono, const ComplexBin* a, const ComplexBin* b, int n,
                          double factor, double w)
{
  bool finite = true;
  int i = 0;
#if VORANDEL_SPECTRAL_AVX
  if (FftUsesAvx())
    i = b ? DryWetMonoAvx<true>(dryMono, wetMono, a, b, n, factor, w, &finite)
          : DryWetMonoAvx<false>(dryMono, wetMono, a, b, n, factor, w, &finite);
#endif
  for (; i < n; i++)
  {
    const double ma = std::sqrt(a[i].re * a[i].re + a[i].im * a[i].im);
    finite = finite && std::isfinite(ma);
    double d = ma;
    // Blends the plain and the scaled magnitude by w: ma = 2, factor = 0.5 and w = 0.25 give 1.5 +
    // 0.25 = 1.75, while the dry output stays 2.
    double x = ma * (1.0 - w) + (ma * factor) * w;
    if (b)
    {
      const double mb = std::sqrt(b[i].re * b[i].re + b[i].im * b[i].im);
      finite = finite && std::isfinite(mb);
      d = (d + mb) * 0.5;
      x = (x + (mb * (1.0 - w) + (mb * factor) * w)) * 0.5;
    }
    dryMono[i] = d;
    wetMono[i] = x;
  }
  return finite;
}

bool MagnitudesFinite(const ComplexBin* bins, int n)
{
  bool finite = true;
  int i = 0;
#if VORANDEL_SPECTRAL_AVX
  if (FftUsesAvx()) i = PowersFiniteAvx(bins, n, &finite);
#endif
  // The sum of squares is tested, not the parts: re = 1e200 is finite but its square overflows, so
  // the result is false, in line with the magnitudes computed above.
  for (; i < n; i++) finite = finite && std::isfinite(bins[i].re * bins[i].re + bins[i].im * bins[i].im);
  return finite;
}

void ScaleSpectrum(ComplexBin* bins, int n, double factor)
{
  for (int i = 0; i < n; i++)
  {
    bins[i].re *= factor;
    bins[i].im *= factor;
  }
}

// bins must hold 2 * h entries, of which 0 to h - 1 are the input; the upper half is overwritten.
// For h < 2 nothing changes, not even the scale.
void ScaleAndMirrorHalf(ComplexBin* bins, int h, double factor)
{
  if (h < 2) return;
  bins[0].re *= factor;
  bins[0].im *= factor;
  int k = 1;
#if VORANDEL_SPECTRAL_AVX
  if (FftUsesAvx()) k = ScaleAndMirrorAvx(bins, h, factor);
#endif
  for (; k < h; k++)
  {
    bins[k].re *= factor;
    bins[k].im *= factor;
    // A conjugate-symmetric spectrum is that of a real signal, so the inverse transform has no
    // imaginary part. Bin 0 has no partner and is only scaled.
    bins[2 * h - k].re = bins[k].re;
    bins[2 * h - k].im = -bins[k].im;
  }
  bins[h].re = 0.0;
  bins[h].im = 0.0;
}

void SpectrumToPhases(WDL_TypedBuf<double>& out, const WDL_TypedBuf<ComplexBin>& spectrum)
{
  const int n = spectrum.GetSize();
  if (!SizeTo(out, n)) return;
  for (int i = 0; i < n; i++) out.Get()[i] = std::atan2(spectrum.Get()[i].im, spectrum.Get()[i].re);
}

void AddPolar(WDL_TypedBuf<double>& mags1, WDL_TypedBuf<double>& phases1, const WDL_TypedBuf<double>& mags2,
              const WDL_TypedBuf<double>& phases2)
{
  const int n = mags1.GetSize();
  if (phases1.GetSize() < n || mags2.GetSize() < n || phases2.GetSize() < n) return;
  for (int i = 0; i < n; i++)
  {
    // Both sums are formed before mags1 and phases1 are overwritten, since each needs the old
    // magnitude and phase. Equal magnitudes half a turn apart cancel to about 0.
    const double re = mags1.Get()[i] * std::cos(phases1.Get()[i]) + mags2.Get()[i] * std::cos(phases2.Get()[i]);
    const double im = mags1.Get()[i] * std::sin(phases1.Get()[i]) + mags2.Get()[i] * std::sin(phases2.Get()[i]);
    mags1.Get()[i] = std::sqrt(re * re + im * im);
    phases1.Get()[i] = std::atan2(im, re);
  }
}

static void SubtractBins(WDL_TypedBuf<ComplexBin>& out, const ComplexBin* a, int na, const ComplexBin* b, int nb)
{
  if (nb < na) return;
  out.Resize(na);
  if (out.GetSize() != na) return;
  for (int i = 0; i < na; i++)
  {
    // The difference is b minus a, not a minus b. Its length is that of a, and a shorter b leaves
    // out unchanged.
    const ComplexBin d = {b[i].re - a[i].re, b[i].im - a[i].im};
    out.Get()[i] = d;
  }
}

void SubtractSpectra(WDL_TypedBuf<ComplexBin>& out, const WDL_TypedBuf<ComplexBin>& a, const WDL_TypedBuf<ComplexBin>& b)
{
  SubtractBins(out, a.Get(), a.GetSize(), b.Get(), b.GetSize());
}

void SubtractSpectrumLists(WDL_TypedBuf<ComplexBin>& out, const std::vector<ComplexBin>& a, const std::vector<ComplexBin>& b)
{
  SubtractBins(out, a.data(), int(a.size()), b.data(), int(b.size()));
}

void MirrorHalf(WDL_TypedBuf<double>& buffer)
{
  const int n = buffer.GetSize();
  if (n < 4) return;
  const int h = n / 2;
  double* x = buffer.Get();
  x[h] = 0.0;
  // For n = 8, x[4] is 0 and x[5], x[6], x[7] take x[3], x[2], x[1]; x[0] has no counterpart.
  for (int k = 1; k < h; k++) x[h + k] = x[h - k];
}

void PolarToCartesian(const WDL_TypedBuf<double>& mags, const WDL_TypedBuf<double>& phases, WDL_TypedBuf<double>& outRe,
                      WDL_TypedBuf<double>& outIm)
{
  const int n = phases.GetSize();
  if (mags.GetSize() < n || !SizeTo(outRe, n) || !SizeTo(outIm, n)) return;
  for (int i = 0; i < n; i++)
  {
    // Both inputs are read before either output is written, so outRe and outIm may be the mags and
    // phases buffers themselves.
    const double m = mags.Get()[i];
    const double p = phases.Get()[i];
    outRe.Get()[i] = m * std::cos(p);
    outIm.Get()[i] = m * std::sin(p);
  }
}

void PhasesToCartesian(const WDL_TypedBuf<double>& phases, const WDL_TypedBuf<double>* mags, WDL_TypedBuf<double>& outRe,
                       WDL_TypedBuf<double>& outIm)
{
  const int n = phases.GetSize();
  if (!SizeTo(outRe, n) || !SizeTo(outIm, n)) return;
  const int nm = mags ? mags->GetSize() : 0;
  for (int i = 0; i < n; i++)
  {
    const double p = WrapPhase(phases.Get()[i]);
    // Without magnitudes, or past their end, the point lies on the unit circle.
    const double m = (i < nm) ? mags->Get()[i] : 1.0;
    outRe.Get()[i] = m * std::cos(p);
    outIm.Get()[i] = m * std::sin(p);
  }
}

void ToNormalisedPolar(WDL_TypedBuf<double>& xs, WDL_TypedBuf<double>& ys)
{
  const int n = xs.GetSize();
  if (ys.GetSize() < n) return;
  for (int i = 0; i < n; i++)
  {
    const double x = xs.Get()[i];
    const double y = ys.Get()[i];
    // Angles from 0 to pi map to -1 to 1, with pi / 2 at 0. Points with negative y have negative
    // angles and fall below -1.
    xs.Get()[i] = (std::atan2(y, x) / kPi - 0.5) * 2.0;
    ys.Get()[i] = std::sqrt(x * x + y * y);
  }
}

void FromNormalisedPolar(WDL_TypedBuf<double>& ts, WDL_TypedBuf<double>& ms)
{
  const int n = ts.GetSize();
  if (ms.GetSize() < n) return;
  for (int i = 0; i < n; i++)
  {
    // Reverses the mapping of ToNormalisedPolar: 0 returns to pi / 2, and values below -1 return
    // to negative angles.
    const double a = (ts.Get()[i] + 1.0) * 0.5 * kPi;
    const double m = ms.Get()[i];
    ts.Get()[i] = m * std::cos(a);
    ms.Get()[i] = m * std::sin(a);
  }
}

double WrapPhase(double x)
{
  // fmod keeps the sign of x and leaves less than one turn either way, so a single correction
  // brings the result into (-pi, pi]: 3.5 pi becomes 1.5 pi and then -0.5 pi.
  double a = std::fmod(x, kTwoPi);
  if (a <= -kPi) a += kTwoPi;
  if (a > kPi) a -= kTwoPi;
  return a;
}

void WrapPhases(WDL_TypedBuf<double>& buffer)
{
  for (int i = 0; i < buffer.GetSize(); i++) buffer.Get()[i] = WrapPhase(buffer.Get()[i]);
}

void RaisePhaseAbove(double& phase, double reference)
{
  // Written as a negation so that a NaN on either side also leaves the phase alone.
  if (!(phase < reference)) return;
  phase += StepsToReach(phase, reference) * kTwoPi;
}

void MakePhasesMonotonic(WDL_TypedBuf<double>& buffer)
{
  const int n = buffer.GetSize();
  if (n == 0) return;
  double* x = buffer.Get();
  // The first value is raised to 0 or above and sets the starting bound. c then carries the turns
  // added so far to the later values: 3, -1, 1 becomes 3, 5.28, 7.28, where the last value needs
  // no further turn.
  double b = x[0] + StepsToReach(x[0], 0.0) * kTwoPi;
  double c = 0.0;
  for (int i = 0; i < n; i++)
  {
    double v = x[i] + c;
    const double k = StepsToReach(v, b);
    v += k * kTwoPi;
    c += k * kTwoPi;
    x[i] = v;
    b = v;
  }
}

void PhaseStepsToPositions(const WDL_TypedBuf<double>& phases, WDL_TypedBuf<double>& out)
{
  const int n = phases.GetSize();
  if (!SizeTo(out, n)) return;
  // Entry 0 has no predecessor and keeps this 0. Clearing comes before the phases are read, so out
  // must be another buffer than phases.
  ZeroFill(out);
  for (int i = 1; i < n; i++) out.Get()[i] = StepPosition(phases.Get(), i, n);
}

static bool SizeInts(WDL_TypedBuf<int>& out, int n)
{
  out.Resize(n);
  if (out.GetSize() != n) return false;
  for (int i = 0; i < n; i++) out.Get()[i] = 0;
  return true;
}

void PhaseStepsToBins(const WDL_TypedBuf<double>& phases, WDL_TypedBuf<int>& out)
{
  const int n = phases.GetSize();
  if (!SizeInts(out, n)) return;
  // Values are never negative but not limited to n - 1: a step beyond a full turn gives n or more,
  // so a user of the table has to check the range as ReweightMagnitudes does.
  for (int i = 1; i < n; i++) out.Get()[i] = TruncToInt(StepPosition(phases.Get(), i, n));
}

void PhaseStepsToBinsWrapped(const WDL_TypedBuf<double>& phases, WDL_TypedBuf<int>& out)
{
  const int n = phases.GetSize();
  if (!SizeInts(out, n)) return;
  // Twice the position, folded into 0 to n - 1: with n = 8, position 5 becomes 10 and then 2.
  for (int i = 1; i < n; i++) out.Get()[i] = TruncToInt(std::fmod(2.0 * StepPosition(phases.Get(), i, n), double(n)));
}

void PhaseStepsToBinMap(const WDL_TypedBuf<double>& phases, WDL_TypedBuf<int>& out)
{
  const int n = phases.GetSize();
  if (!SizeInts(out, n)) return;
  for (int i = 1; i < n; i++)
  {
    const int k = TruncToInt(StepPosition(phases.Get(), i, n));
    // The reverse of PhaseStepsToBins: entry k names the bin whose step led to k. When several
    // lead to the same k the highest i wins, and entries that none reaches stay 0.
    if (k > 0 && k < n) out.Get()[k] = i;
  }
}

void PhaseStepDifference(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& phasesA,
                         const WDL_TypedBuf<double>& phasesB, double scale)
{
  const int n = phasesA.GetSize();
  // Differing lengths or a zero scale leave out unchanged.
  if (phasesB.GetSize() != n || scale == 0.0 || !SizeTo(out, n)) return;
  if (n > 0) out.Get()[0] = 0.0;
  // Each step also reads bin i - 1, so out must not be one of the phase buffers: a result just
  // written would be taken for a phase.
  for (int i = 1; i < n; i++)
    out.Get()[i] = (StepPosition(phasesB.Get(), i, n) - StepPosition(phasesA.Get(), i, n)) / scale;
}

// The frame shared by the two operations along phase steps: a copy of buffer permuted
// forward by the phase-step bins, changed by apply, permuted back and scaled.
template <class Apply>
static void AlongPhaseSteps(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& phases, double factor, Apply apply)
{
  static thread_local WDL_TypedBuf<int> bins;
  static thread_local WDL_TypedBuf<double> copy;
  PhaseStepsToBins(phases, bins);
  // The work is done on the copy and buffer is replaced only at the end, so a failed allocation
  // leaves it as it was.
  copy.Set(buffer.Get(), buffer.GetSize());
  if (copy.GetSize() != buffer.GetSize()) return;
  Permute(copy, bins, true);
  apply(copy);
  Permute(copy, bins, false);
  ScaleBy(copy, factor);
  buffer.Set(copy.Get(), copy.GetSize());
}

void ApplyGainsAlongPhaseSteps(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& phases,
                               const WDL_TypedBuf<double>& gains)
{
  // The gains meet the values in permuted order, by phase-step bin rather than by original index.
  AlongPhaseSteps(buffer, phases, 2.0, [&gains](WDL_TypedBuf<double>& c) { ApplyGains(c, gains); });
}

void NormalizeAlongPhaseSteps(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& phases,
                              const WDL_TypedBuf<double>& envelope, int first)
{
  AlongPhaseSteps(buffer, phases, 8.0,
                  [&envelope, first](WDL_TypedBuf<double>& c) { NormalizeByEnvelope(c, envelope, first); });
}

void NormalizeByEnvelope(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& envelope, int first)
{
  const int n = buffer.GetSize();
  if (envelope.GetSize() != n || n == 0) return;
  if (first < 0) first = 0; // a negative start would walk before the buffer
  double* x = buffer.Get();
  const double* e = envelope.Get();
  // The peak before the division, needed at the end to restore the level.
  const double m0 = LargestAbsValue(buffer);
  int g = first;
  for (int i = first; i <= n - first - 1; i++)
  {
    // Dividing by a tiny envelope value would blow up noise, so such places are skipped and g
    // records the greatest distance of one from its nearer end. With n = 10, i = 1 and i = 8 both
    // give distance 1.
    if (e[i] > 1e-6) x[i] = x[i] / e[i];
    else g = std::max(g, (i <= n / 2) ? i : n - 1 - i);
  }
  // The small envelope values reach the middle, so no inner value is left to extend outwards.
  if (g >= n / 2) return;
  if (g > 0)
    for (int i = 0; i < g; i++) x[i] = x[g];
  const int j = n - g - 1;
  for (int i = j + 1; i < n; i++) x[i] = x[j];
  const double m1 = LargestAbsValue(buffer);
  // Scales the peak back to its value before the division: 4 before and 8 after gives a factor of
  // 0.5. An all-zero buffer is left alone, as its ratio would divide by 0.
  if (m1 > 0.0) ScaleBy(buffer, m0 / m1);
}

void ReweightMagnitudes(WDL_TypedBuf<double>& mags, const WDL_TypedBuf<double>& phases, const WDL_TypedBuf<double>& weights,
                        const WDL_TypedBuf<double>* scales)
{
  static thread_local WDL_TypedBuf<int> bins;
  PhaseStepsToBins(phases, bins);
  const int n = std::min(mags.GetSize(), bins.GetSize());
  for (int i = 0; i < n; i++)
  {
    const int k = bins.Get()[i];
    // Bins outside weights, or outside scales when given, keep their magnitude.
    if (k < 0 || k >= weights.GetSize()) continue;
    if (scales && k >= scales->GetSize()) continue;
    // A weight of 0.5 doubles the magnitude, and a scale of -3 makes that a factor of 6. Weights
    // of 0.001 or less give 0 and silence the bin instead of dividing by almost nothing.
    double w = (weights.Get()[k] > 0.001) ? 1.0 / weights.Get()[k] : 0.0;
    if (scales) w *= std::fabs(scales->Get()[k]);
    if (mags.Get()[i] > 1e-6) mags.Get()[i] *= w;
  }
}

void ReweightSpectrum(WDL_TypedBuf<ComplexBin>& spectrum, const WDL_TypedBuf<double>& weights,
                      const WDL_TypedBuf<double>* scales)
{
  static thread_local WDL_TypedBuf<double> mags;
  static thread_local WDL_TypedBuf<double> phases;
  SpectrumToPolar(mags, phases, spectrum);
  // The phases are only read here: they select each bin's weight and then go back unchanged into
  // the spectrum with the new magnitudes.
  ReweightMagnitudes(mags, phases, weights, scales);
  PolarToSpectrum(spectrum, mags, phases);
}
} // namespace DspUtils
