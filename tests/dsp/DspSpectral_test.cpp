// Decibel maps, polar conversions, phase wrapping and unwrapping, the phase-step maps.
#include "dsp/DspSpectral.h"

#include "dsp/DspUtils.h"
#include "dsp/Fft.h"
#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using testbuf::Buf;
using testbuf::Vec;

namespace
{
typedef std::vector<double> V;
const double kPi = 3.141592653589793;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(DspSpectralTest, DecibelMaps)
{
  struct Case
  {
    double x, unit;
  } unit[] = {{1, 1}, {1e-3, 0.5}, {1e-6, 0}, {0, 0}, {10, 1 + 20.0 / 120}, {-1e-3, 0.5}};
  for (const Case& c : unit) EXPECT_NEAR(DspUtils::ValueToUnitDecibels(c.x, 1e-15, -120), c.unit, 1e-12) << c.x;
  EXPECT_EQ(DspUtils::ValueToUnitDecibels(0.5, 1e-15, 0), 0.0); // no range: no division by zero
  EXPECT_NEAR(DspUtils::UnitDecibelsToValue(0.5, 0, -120), 1e-3, 1e-15);
  EXPECT_NEAR(DspUtils::AverageInDecibels(4, 1, -120, 0), 2, 1e-12);
  EXPECT_NEAR(DspUtils::AverageInDecibels(1, 0, -120, 0), 1e-3, 1e-15); // silence counts as minDb
  EXPECT_NEAR(DspUtils::PositionToAmplitude(DspUtils::DbPosition(0.25, -120, 0), -120, 0), 0.25, 1e-12);
  EXPECT_EQ(DspUtils::DbPositionUnguarded(0, -120, 0), -kInf);
  EXPECT_EQ(DspUtils::ValueToDecibelsAbove(1e-9, 1, -200), -200);
  EXPECT_NEAR(DspUtils::ValueToDecibelsAbove(1e-7, 1, -200), -140, 1e-9);

  WDL_TypedBuf<double> out;
  DspUtils::ToUnitDecibels(out, Buf({1, 1e-3}), 1e-15, -120);
  EXPECT_NEAR_LIST((V{1, 0.5}), Vec(out), 1e-12);
  DspUtils::UnitDecibelsToValues(out, 0, -120);
  EXPECT_NEAR_LIST((V{1, 1e-3}), Vec(out), 1e-12);
  DspUtils::ToDecibelsRaw(out, Buf({10, 0}));
  EXPECT_NEAR(out.Get()[0], 20, 1e-12);
  EXPECT_EQ(out.Get()[1], -kInf);
}

TEST(DspSpectralTest, PolarForms)
{
  // SafeAtan2 answers pi on the negative real axis: a phase of 0 there would turn -1 into
  // +1 when the value is rebuilt from magnitude and phase.
  struct Case
  {
    double y, x, angle;
  } cases[] = {{0, -1, kPi}, {0, 0, 0}, {0, 2, 0}, {-2, 0, -kPi / 2}, {3, 0, kPi / 2}, {1, 1, kPi / 4}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(DspUtils::SafeAtan2(c.y, c.x), c.angle) << c.y << "," << c.x;
  double z[2];
  DspUtils::PolarToComplex(z, 2, DspUtils::SafeAtan2(0, -1));
  EXPECT_NEAR(z[0], -2, 1e-12);

  double m, p;
  DspUtils::ComplexToPolar(&m, &p, -3, 4);
  EXPECT_DOUBLE_EQ(m, 5);
  EXPECT_DOUBLE_EQ(p, std::atan2(4, -3));

  WDL_TypedBuf<double> mags = Buf({1, 2}), phases = Buf({0, kPi / 2});
  DspUtils::AddPolar(mags, phases, Buf({1, 2}), Buf({kPi / 2, kPi / 2}));
  EXPECT_NEAR_LIST((V{std::sqrt(2.0), 4}), Vec(mags), 1e-12);
  EXPECT_NEAR_LIST((V{kPi / 4, kPi / 2}), Vec(phases), 1e-12);

  WDL_TypedBuf<double> h = Buf({1, 2, 3, 4, 5, 6});
  DspUtils::MirrorHalf(h);
  EXPECT_EQ(Vec(h), (V{1, 2, 3, 0, 3, 2}));

  WDL_TypedBuf<double> re, im;
  DspUtils::PhasesToCartesian(Buf({0, 3 * kPi}), nullptr, re, im);
  EXPECT_NEAR_LIST((V{1, -1}), Vec(re), 1e-12);
  const WDL_TypedBuf<double> one = Buf({3});
  DspUtils::PhasesToCartesian(Buf({0, 0}), &one, re, im); // magnitude 1 where mags has no entry
  EXPECT_NEAR_LIST((V{3, 1}), Vec(re), 1e-12);

  WDL_TypedBuf<double> xs = Buf({0, -1}), ys = Buf({2, 0});
  DspUtils::ToNormalisedPolar(xs, ys);
  EXPECT_NEAR_LIST((V{0, 1}), Vec(xs), 1e-12);
  DspUtils::FromNormalisedPolar(xs, ys);
  EXPECT_NEAR_LIST((V{0, -1}), Vec(xs), 1e-12);
  EXPECT_NEAR_LIST((V{2, 0}), Vec(ys), 1e-12);

  WDL_TypedBuf<ComplexBin> a, b, d;
  const ComplexBin av[] = {{1, 1}}, bv[] = {{3, -1}, {9, 9}};
  a.Set(av, 1);
  b.Set(bv, 2);
  DspUtils::SubtractSpectra(d, a, b);
  ASSERT_EQ(d.GetSize(), 1);
  EXPECT_EQ(d.Get()[0].re, 2);
  EXPECT_EQ(d.Get()[0].im, -2);
  DspUtils::SubtractSpectra(d, b, a); // a shorter than the walk: nothing
  EXPECT_EQ(d.GetSize(), 1);
}

// The AVX and the portable magnitude loops give the same numbers, bit for bit, for every
// length (the tail after the last group of four included) and for non-finite bins.
TEST(DspSpectralTest, MagnitudesAreTheSameOnEitherVectorPath)
{
  std::vector<ComplexBin> bins(1031);
  for (size_t i = 0; i < bins.size(); ++i)
    bins[i] = {std::sin(0.37 * double(i)) * std::exp(-0.01 * double(i)), std::cos(1.3 * double(i)) * 1e-3};
  bins[5] = {kInf, 1.0};
  bins[9] = {kNaN, 0.0};
  bins[12] = {1e200, 1e200}; // overflows to infinity alike
  const bool avx = FftSelectVectorPath(true);
  for (int n : {0, 1, 3, 4, 7, 1024, 1031})
  {
    std::vector<double> portable(size_t(n) + 1, -1.0), vector(size_t(n) + 1, -1.0);
    FftSelectVectorPath(false);
    DspUtils::SpectrumToMagnitudes(portable.data(), bins.data(), n);
    FftSelectVectorPath(true);
    DspUtils::SpectrumToMagnitudes(vector.data(), bins.data(), n);
    for (int i = 0; i <= n; ++i)
    {
      const double p = portable[size_t(i)], v = vector[size_t(i)];
      EXPECT_TRUE(p == v || (std::isnan(p) && std::isnan(v))) << "length " << n << " bin " << i;
      if (i >= n || i == 5 || i == 9 || i == 12) continue;
      const ComplexBin& b = bins[size_t(i)];
      EXPECT_EQ(p, std::sqrt(b.re * b.re + b.im * b.im));
    }
    EXPECT_EQ(vector[size_t(n)], -1.0) << "nothing written past the end";
  }
  FftSelectVectorPath(avx);
}

namespace
{
bool SameDouble(double a, double b) { return a == b ? std::signbit(a) == std::signbit(b) : (std::isnan(a) && std::isnan(b)); }

std::vector<ComplexBin> Bins(int n, uint64_t seed)
{
  std::vector<ComplexBin> bins(static_cast<size_t>(n));
  for (ComplexBin& b : bins)
  {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    b.re = (double(seed >> 11) / double(1ull << 53) - 0.5) * 3.0;
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    b.im = (double(seed >> 11) / double(1ull << 53) - 0.5) * 1e-3;
  }
  return bins;
}
} // namespace

// The mono mixes in one pass give the numbers of their steps on either vector path: the
// magnitudes, each times the factor (and, for the read-mode pair, mixed with the dry
// magnitude by w), then MixToMono. They say whether every magnitude before the factor was
// finite, as MagnitudesFinite does: a bad bin in the vector part or in the tail clears it,
// a factor that overflows a finite magnitude does not.
TEST(DspSpectralTest, MonoMagnitudesGiveTheNumbersOfTheirSteps)
{
  const bool avx = FftSelectVectorPath(true);
  struct Case
  {
    int n;
    bool two;
    double factor;
    int badBin;     // -1: none
    ComplexBin bad;
    bool finite;
  } cases[] = {
    {1024, true, 1.0, -1, {}, true},       {1027, true, 2.8183829312644537, -1, {}, true},
    {3, false, 0.35481338923357547, -1, {}, true}, {1026, false, 1.0, -1, {}, true},
    {1024, true, 1.0, 517, {kNaN, 0.0}, false},    {1027, true, 1.0, 1025, {0.0, kInf}, false},
    {9, false, 1.0, 8, {1e200, 1e200}, false},     {1024, true, 1e300, -1, {}, true},
  };
  for (const Case& c : cases)
  {
    std::vector<ComplexBin> a = Bins(c.n, 7), b = Bins(c.n, 8);
    if (c.badBin >= 0) (c.two ? b : a)[size_t(c.badBin)] = c.bad;
    // The steps.
    WDL_TypedBuf<ComplexBin> sa, sb;
    sa.Set(a.data(), c.n);
    sb.Set(b.data(), c.n);
    WDL_TypedBuf<double> ma, mb, steps;
    DspUtils::SpectrumToMagnitudes(ma, sa);
    DspUtils::SpectrumToMagnitudes(mb, sb);
    for (int i = 0; i < c.n; ++i)
    {
      ma.Get()[i] *= c.factor;
      mb.Get()[i] *= c.factor;
    }
    auto mix = [&](WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& left, const WDL_TypedBuf<double>& right) {
      if (c.two)
        DspUtils::MixToMono(out, left, right);
      else
        out.Set(left.Get(), c.n);
    };
    mix(steps, ma, mb);
    // The read-mode pair: the dry magnitudes' mix and the gained ones mixed with them.
    const double w = 0.6;
    WDL_TypedBuf<double> da, db, wa, wb, drySteps, wetSteps;
    DspUtils::SpectrumToMagnitudes(da, sa);
    DspUtils::SpectrumToMagnitudes(db, sb);
    wa.Set(da.Get(), c.n);
    wb.Set(db.Get(), c.n);
    for (int i = 0; i < c.n; ++i)
    {
      wa.Get()[i] = da.Get()[i] * (1.0 - w) + (da.Get()[i] * c.factor) * w;
      wb.Get()[i] = db.Get()[i] * (1.0 - w) + (db.Get()[i] * c.factor) * w;
    }
    mix(drySteps, da, db);
    mix(wetSteps, wa, wb);
    for (bool vector : {false, true})
    {
      FftSelectVectorPath(vector);
      const ComplexBin* second = c.two ? b.data() : nullptr;
      std::vector<double> mono(size_t(c.n) + 1, -1.0), dry(mono), wet(mono);
      EXPECT_EQ(DspUtils::MonoMagnitudes(mono.data(), a.data(), second, c.n, c.factor), c.finite)
        << "n " << c.n << " vector " << vector;
      EXPECT_EQ(DspUtils::DryWetMonoMagnitudes(dry.data(), wet.data(), a.data(), second, c.n, c.factor, w), c.finite);
      EXPECT_EQ(DspUtils::MagnitudesFinite(a.data(), c.n) && (!second || DspUtils::MagnitudesFinite(second, c.n)), c.finite);
      for (int i = 0; i < c.n; ++i)
      {
        ASSERT_TRUE(SameDouble(mono[size_t(i)], steps.Get()[i])) << "n " << c.n << " vector " << vector << " bin " << i;
        ASSERT_TRUE(SameDouble(dry[size_t(i)], drySteps.Get()[i])) << "n " << c.n << " vector " << vector << " bin " << i;
        ASSERT_TRUE(SameDouble(wet[size_t(i)], wetSteps.Get()[i])) << "n " << c.n << " vector " << vector << " bin " << i;
      }
      EXPECT_EQ(mono[size_t(c.n)], -1.0) << "nothing written past the end";
      EXPECT_EQ(dry[size_t(c.n)], -1.0);
      EXPECT_EQ(wet[size_t(c.n)], -1.0);
    }
  }
  FftSelectVectorPath(avx);
}

// Scaling the first half and mirroring it in one pass gives what ScaleSpectrum, the
// zero-padded resize and MirrorConjugateHalf give, on either vector path, odd and even
// half sizes alike (the pairs of the vector loop and the single bin after them).
TEST(DspSpectralTest, ScaleAndMirrorHalfGivesTheNumbersOfItsSteps)
{
  const bool avx = FftSelectVectorPath(true);
  for (int h : {2, 3, 4, 5, 8, 1024})
  {
    std::vector<ComplexBin> half = Bins(h, 3);
    half[0].im = -0.0;
    WDL_TypedBuf<ComplexBin> steps;
    steps.Set(half.data(), h);
    DspUtils::ScaleSpectrum(steps.Get(), h, 0.7071);
    DspUtils::ResizeSpectrumZeroPadded(steps, 2 * h);
    DspUtils::MirrorConjugateHalf(steps);
    for (bool vector : {false, true})
    {
      FftSelectVectorPath(vector);
      std::vector<ComplexBin> whole(size_t(2 * h), ComplexBin{9.0, 9.0});
      std::copy(half.begin(), half.end(), whole.begin());
      DspUtils::ScaleAndMirrorHalf(whole.data(), h, 0.7071);
      for (int k = 0; k < 2 * h; ++k)
      {
        ASSERT_TRUE(SameDouble(whole[size_t(k)].re, steps.Get()[k].re)) << "h " << h << " vector " << vector << " bin " << k;
        ASSERT_TRUE(SameDouble(whole[size_t(k)].im, steps.Get()[k].im)) << "h " << h << " vector " << vector << " bin " << k;
      }
    }
  }
  FftSelectVectorPath(avx);
}

// The vector logarithm stays within two units in the last place of the library's, over
// the whole normal range and across the reduction's switch at sqrt(2); silence, the floor,
// subnormals, infinities and NaN come out exactly as ToDecibels gives them.
TEST(DspSpectralTest, FastDecibelsFollowTheLibraryLogarithm)
{
  std::vector<double> values = {1.0, 2.0, 0.5, 1.4142135623730950, 1.4142135623730951, 1.4142135623730954,
                                0.7071067811865475, 1e-15, 1.0000000000000002e-15, 1e-300, 1e300, -3.5,
                                0.0, -0.0, 4e-320, kInf, -kInf, kNaN, 0.001, 0.9999999999999999};
  uint64_t r = 99;
  while (values.size() < 40003)
  {
    r = r * 6364136223846793005ull + 1442695040888963407ull;
    const double u = double(r >> 11) / double(1ull << 53);
    values.push_back(std::exp((u - 0.5) * 1380.0) * ((r >> 7) & 1 ? 1.0 : -1.0));
  }
  const bool avx = FftSelectVectorPath(true);
  for (double floorDb : {-120.0, -200.0})
  {
    WDL_TypedBuf<double> in, exact, fast;
    in.Set(values.data(), int(values.size()));
    DspUtils::ToDecibels(exact, in, 1e-15, floorDb);
    DspUtils::ToDecibelsFast(fast, in, 1e-15, floorDb);
    ASSERT_EQ(fast.GetSize(), exact.GetSize());
    int worstUlps = 0;
    for (int i = 0; i < in.GetSize(); ++i)
    {
      const double e = exact.Get()[i], f = fast.Get()[i];
      if (!std::isfinite(e) || std::fabs(in.Get()[i]) <= 1e-15)
      {
        EXPECT_TRUE(e == f || (std::isnan(e) && std::isnan(f))) << in.Get()[i];
        continue;
      }
      const double ulp = std::fabs(std::nextafter(e, kInf) - e);
      worstUlps = std::max(worstUlps, int(std::fabs(f - e) / ulp + 0.5));
    }
    EXPECT_LE(worstUlps, 2) << "floor " << floorDb;
  }
  // The portable path is ToDecibels itself.
  FftSelectVectorPath(false);
  WDL_TypedBuf<double> in, exact, fast;
  in.Set(values.data(), int(values.size()));
  DspUtils::ToDecibels(exact, in, 1e-15, -120.0);
  DspUtils::ToDecibelsFast(fast, in, 1e-15, -120.0);
  for (int i = 0; i < in.GetSize(); ++i)
    ASSERT_TRUE(exact.Get()[i] == fast.Get()[i] || (std::isnan(exact.Get()[i]) && std::isnan(fast.Get()[i])));
  FftSelectVectorPath(avx);
}

// The vector logarithm takes values four at a time and several groups side by side; a
// value it leaves to the exact form (zero, NaN, a subnormal) must send only its own group
// of four there, and every other group must come out as it does alone.
TEST(DspSpectralTest, FastDecibelsDecideEachGroupOfFourAlone)
{
  const bool avx = FftSelectVectorPath(true);
  for (double odd : {0.0, kNaN, 4e-320})
    for (int n : {4, 7, 8, 12, 16, 19, 32, 37})
      for (int at = -1; at < n; ++at)
      {
        WDL_TypedBuf<double> in, fast;
        in.Resize(n);
        for (int i = 0; i < n; ++i) in.Get()[i] = (i == at) ? odd : 0.3 + 0.7 * i;
        DspUtils::ToDecibelsFast(fast, in, 1e-15, -120.0);
        for (int g = 0; g < n; g += 4)
        {
          // A group alone, or the values past the last whole group, one by one.
          const int size = std::min(4, n - g);
          WDL_TypedBuf<double> part, alone;
          part.Set(in.Get() + g, size);
          if (size == 4)
            DspUtils::ToDecibelsFast(alone, part, 1e-15, -120.0);
          else
            DspUtils::ToDecibels(alone, part, 1e-15, -120.0);
          for (int j = 0; j < size; ++j)
          {
            const double a = alone.Get()[j], f = fast.Get()[g + j];
            EXPECT_TRUE(a == f || (std::isnan(a) && std::isnan(f))) << "n " << n << " odd at " << at << " value " << g + j;
          }
        }
      }
  FftSelectVectorPath(avx);
}

TEST(DspSpectralTest, Wrapping)
{
  struct Case
  {
    double x, wrapped;
  } cases[] = {{kPi, kPi}, {-kPi, kPi}, {3 * kPi, kPi}, {7, 7 - 2 * kPi}, {0, 0}, {-4, -4 + 2 * kPi}};
  for (const Case& c : cases) EXPECT_NEAR(DspUtils::WrapPhase(c.x), c.wrapped, 1e-12) << c.x;

  double p = 1;
  DspUtils::RaisePhaseAbove(p, 10);
  EXPECT_NEAR(p, 1 + 4 * kPi, 1e-12);
  p = 5;
  DspUtils::RaisePhaseAbove(p, 1);
  EXPECT_EQ(p, 5);
  p = 0;
  DspUtils::RaisePhaseAbove(p, 1e12); // jumps rather than steps
  EXPECT_GE(p, 1e12);
  EXPECT_LT(p, 1e12 + 2 * kPi);
  p = 0;
  DspUtils::RaisePhaseAbove(p, kInf); // used to step for ever
  EXPECT_EQ(p, 0);
  // Gaps so large that one more step of 2pi changes nothing: the correction after the
  // jump used to loop for ever.
  for (double reference : {1e300, 1e30, 1e20})
  {
    p = 0;
    DspUtils::RaisePhaseAbove(p, reference);
    EXPECT_NEAR(p, reference, reference * 1e-15) << reference;
  }
  p = -1e30;
  DspUtils::RaisePhaseAbove(p, 1e30 + 1e15);
  EXPECT_NEAR(p, 1e30, 1e16);

  WDL_TypedBuf<double> b = Buf({-1, 0.5, 0.2});
  DspUtils::MakePhasesMonotonic(b);
  EXPECT_NEAR_LIST((V{2 * kPi - 1, 0.5 + 2 * kPi, 0.2 + 4 * kPi}), Vec(b), 1e-12);
  b = Buf({0, -kInf, 1});
  DspUtils::MakePhasesMonotonic(b); // terminates; the finite values stay monotonic
  EXPECT_EQ(b.Get()[0], 0);
  EXPECT_GE(b.Get()[2], 0);
}

TEST(DspSpectralTest, PhaseStepMaps)
{
  WDL_TypedBuf<int> bins;
  DspUtils::PhaseStepsToBins(Buf({0, kPi}), bins);
  EXPECT_EQ(Vec(bins), (std::vector<int>{0, 1}));
  DspUtils::PhaseStepsToBins(Buf({0, -kPi / 2, 0, 0}), bins); // -pi/2 counts as 3pi/2
  EXPECT_EQ(Vec(bins), (std::vector<int>{0, 3, 1, 0}));
  DspUtils::PhaseStepsToBins(Buf({0, kNaN, kInf, 1}), bins); // no NaN or infinity reaches an int
  EXPECT_EQ(Vec(bins), (std::vector<int>{0, 0, 0, 0}));
  DspUtils::PhaseStepsToBins(Buf({0, -1e300, 0}), bins); // a step of -1e300 raised without end
  EXPECT_EQ(bins.GetSize(), 3);

  WDL_TypedBuf<double> pos;
  DspUtils::PhaseStepsToPositions(Buf({0, kPi / 2, kPi / 2}), pos);
  EXPECT_NEAR_LIST((V{0, 0.75, 0}), Vec(pos), 1e-12);
  DspUtils::PhaseStepsToBinsWrapped(Buf({0, kPi, 0}), bins);
  EXPECT_EQ(Vec(bins), (std::vector<int>{0, 0, 0}));
  DspUtils::PhaseStepsToBinMap(Buf({0, kPi / 2, kPi, 3 * kPi / 2}), bins);
  EXPECT_EQ(Vec(bins), (std::vector<int>{0, 3, 0, 0}));

  WDL_TypedBuf<double> diff = Buf({9});
  DspUtils::PhaseStepDifference(diff, Buf({0, 0}), Buf({0, kPi}), 0); // scale 0: nothing
  EXPECT_EQ(Vec(diff), V{9});
  DspUtils::PhaseStepDifference(diff, Buf({0, 0}), Buf({0, kPi}), 2);
  EXPECT_NEAR_LIST((V{0, 0.5}), Vec(diff), 1e-12);

  // Steps of 0 map every bin to bin 0: the forward permutation leaves the last value
  // there, the backward one spreads it, and the result is doubled.
  WDL_TypedBuf<double> x = Buf({1, 2, 3});
  DspUtils::ApplyGainsAlongPhaseSteps(x, Buf({0, 0, 0}), Buf({1, 1, 1}));
  EXPECT_EQ(Vec(x), (V{6, 6, 6}));

  WDL_TypedBuf<double> mags = Buf({1, 1, 1e-7});
  const WDL_TypedBuf<double> scales = Buf({-3, 1});
  DspUtils::ReweightMagnitudes(mags, Buf({0, kPi, 0}), Buf({0.5, 0.0001}), &scales);
  EXPECT_NEAR_LIST((V{6, 0, 1e-7}), Vec(mags), 1e-12);
}

TEST(DspSpectralTest, NormalizeByEnvelope)
{
  WDL_TypedBuf<double> b = Buf({2, 4, 6, 8});
  DspUtils::NormalizeByEnvelope(b, Buf({2, 2, 2, 2}), 0);
  EXPECT_NEAR_LIST((V{2, 4, 6, 8}), Vec(b), 1e-12); // divided, then brought back to the peak
  // Index 1 and 4 are not covered: the edges up to them take their neighbours' values.
  b = Buf({9, 1, 6, 6, 1, 9});
  DspUtils::NormalizeByEnvelope(b, Buf({0, 0, 3, 3, 0, 0}), 0);
  EXPECT_NEAR_LIST((V{4.5, 4.5, 9, 9, 4.5, 4.5}), Vec(b), 1e-12);
  b = Buf({1, 2, 3});
  DspUtils::NormalizeByEnvelope(b, Buf({1, 1, 1}), -5); // a negative start walked before the buffer
  EXPECT_NEAR_LIST((V{1, 2, 3}), Vec(b), 1e-12);
  DspUtils::NormalizeByEnvelope(b, Buf({1}), 0); // counts differ: nothing
  EXPECT_NEAR_LIST((V{1, 2, 3}), Vec(b), 1e-12);
}
