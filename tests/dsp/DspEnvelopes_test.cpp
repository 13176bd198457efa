// Fades, smoothing, envelopes, extremes and the scalar helpers. The envelope operations
// leave their output alone when the smoother cannot run, rather than go on with a buffer
// it never filled.
#include "dsp/DspEnvelopes.h"

#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using testbuf::Buf;
using testbuf::Vec;

namespace
{
// Checks fades, smoothing, envelope followers and small scalar helpers of DspUtils on inputs short
// enough to work out by hand. Most results are compared within a tolerance because they involve
// thirds or repeated averaging. Buffers are often reused from one call to the next, so a call that
// must refuse its input is recognised by the earlier values, or a marker, still being in place. A
// small fake bitmap at the end does the same for the pixels beyond each row.
typedef std::vector<double> V;
} // namespace

TEST(DspEnvelopesTest, FadesAndCrossfades)
{
  V ones(4, 1.0);
  DspUtils::FadeArray(ones.data(), 4, true, 0, 1);
  EXPECT_NEAR_LIST((V{0, 1.0 / 3, 2.0 / 3, 1}), ones, 1e-15);
  WDL_TypedBuf<double> b = Buf({1, 1, 1, 1});
  // Positions run 0, 1/3, 2/3, 1 and the fade covers 0.5 to 1. At 2/3 a third of that range has
  // passed, so the gain is 2/3, and earlier samples keep full gain.
  DspUtils::FadeBuffer(b, false, 0.5, 1);
  EXPECT_NEAR_LIST((V{1, 1, 2.0 / 3, 0}), Vec(b), 1e-15);
  b = Buf({1, 1, 1, 1});
  // The start is raised to 0, so the fade spans indices 0 to 2 with gains 1, 0.5, 0. Index 3 lies
  // past the range and is untouched.
  DspUtils::FadeOutRange(b, -3, 2);
  EXPECT_NEAR_LIST((V{1, 0.5, 0, 1}), Vec(b), 1e-15);

  V out(3, -1);
  DspUtils::CrossfadeRange(Buf({0, 0, 0}), Buf({1, 1, 1}), out.data(), 0, 1);
  EXPECT_EQ(out, (V{0, 0.5, 1}));
  // The weight goes from 0.5 towards 1 in steps of a third of the way, so the last is 0.5 + 0.5 *
  // 2/3 = 5/6 and the end value is not reached, unlike in CrossfadeRange above.
  DspUtils::CrossfadeRangeMapped(Buf({0, 0, 0}), Buf({1, 1, 1}), out.data(), 0, 1, 0.5, 1);
  EXPECT_NEAR_LIST((V{0.5, 2.0 / 3, 5.0 / 6}), out, 1e-15);
  DspUtils::CrossfadeRange(Buf({0, 0, 0}), Buf({1}), out.data(), 0, 1); // b too short
  EXPECT_NEAR_LIST((V{0.5, 2.0 / 3, 5.0 / 6}), out, 1e-15);

  WDL_TypedBuf<double> a = Buf({0, 0, 0, 0});
  // The weight rises over the first half and is mirrored in the second: index 1 is 1/3 of the way
  // along four entries, and index 2 gets the same.
  DspUtils::CrossfadeHalves(a, Buf({1, 1, 1, 1}), 0, 1);
  EXPECT_NEAR_LIST((V{0, 1.0 / 3, 1.0 / 3, 0}), Vec(a), 1e-15);
  V arr(4, 0.0);
  const V target(4, 1.0);
  DspUtils::CrossfadeHalvesArrays(arr.data(), target.data(), 4, 0, 1);
  EXPECT_NEAR_LIST((V{0, 1.0 / 3, 1.0 / 3, 0}), arr, 1e-15);

  double ga = 0, gb = 0;
  DspUtils::CrossfadeGains(&ga, &gb, -0.25);
  EXPECT_EQ(ga, 1);
  EXPECT_EQ(gb, 0.75);
  DspUtils::CrossfadeGains(&ga, &gb, 0.25);
  EXPECT_EQ(ga, 0.75);
  EXPECT_EQ(gb, 1);
}

TEST(DspEnvelopesTest, Smoothing)
{
  using Op = std::function<void(WDL_TypedBuf<double>&)>;
  // The gap rows treat values below the threshold of 1 as missing. A leading gap is filled from 0
  // at the first entry, and a trailing one falls to 0 one step past the end, so {4, 0, 0} gives 4,
  // 8/3, 4/3. The extended form holds the nearest good value instead, and FillGapsFromThreshold
  // starts at the threshold, giving 1, 2.5, 4. MinFilter with width 0 has no candidates and leaves
  // its starting value, 1e16.
  struct Case
  {
    std::string what;
    V in;
    Op op;
    V out;
  } cases[] = {
    {"kernel", {0, 0, 3, 0, 0}, [](auto& b) { DspUtils::KernelSmoothInPlace(b, Buf({1, 1, 1})); }, {0, 1, 1, 1, 0}},
    {"kernel zero sum", {1, 2}, [](auto& b) { DspUtils::KernelSmoothInPlace(b, Buf({1, -1})); }, {-1, -1}},
    {"kernel empty", {1, 2}, [](auto& b) { DspUtils::KernelSmoothInPlace(b, WDL_TypedBuf<double>()); }, {0, 0}},
    {"min", {3, 1, 2, 5}, [](auto& b) { DspUtils::MinFilter(b, 3); }, {1, 1, 1, 2}},
    {"max", {3, 1, 2, 5}, [](auto& b) { DspUtils::MaxFilter(b, 3); }, {3, 3, 5, 5}},
    {"min width 0", {3, 1}, [](auto& b) { DspUtils::MinFilter(b, 0); }, {1e16, 1e16}},
    {"pairs", {0, 2, 4, 6}, [](auto& b) { DspUtils::SmoothByPairAveraging(b, b, 2); }, {0, 1, 3, 5}},
    {"pairs level 1", {0, 2, 4, 6}, [](auto& b) { DspUtils::SmoothByPairAveraging(b, b, 1); }, {0, 2, 4, 6}},
    {"local max", {1, 3, 2, 2, 4}, [](auto& b) { DspUtils::LocalMaximaInPlace(b); }, {0, 3, 0, 0, 4}},
    {"local min", {3, 1, 2, 2, 0}, [](auto& b) { DspUtils::LocalMinima(b, b, 9); }, {9, 1, 9, 9, 0}},
    {"difference", {1, 4, 9}, [](auto& b) { DspUtils::FirstDifferenceInPlace(b); }, {0, 3, 5}},
    {"gaps inside", {5, 0, 0, 8}, [](auto& b) { DspUtils::FillGapsLinear(b, false, 1); }, {5, 6, 7, 8}},
    {"gaps leading", {0, 0, 4}, [](auto& b) { DspUtils::FillGapsLinear(b, false, 1); }, {0, 2, 4}},
    {"gaps trailing", {4, 0, 0}, [](auto& b) { DspUtils::FillGapsLinear(b, false, 1); }, {4, 8.0 / 3, 4.0 / 3}},
    {"gaps extended", {0, 4, 0}, [](auto& b) { DspUtils::FillGapsLinear(b, true, 1); }, {4, 4, 4}},
    {"gaps none good", {0, 0}, [](auto& b) { DspUtils::FillGapsLinear(b, false, 1); }, {0, 0}},
    {"gaps threshold", {0, 0, 4}, [](auto& b) { DspUtils::FillGapsFromThreshold(b, false, 1); }, {1, 2.5, 4}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    WDL_TypedBuf<double> b = Buf(c.in);
    c.op(b);
    EXPECT_NEAR_LIST(c.out, Vec(b), 1e-12);
  }

  WDL_TypedBuf<double> cur = Buf({0, 0}), prev = Buf({1, 1});
  // The blend 0.5 * 1 + 0.5 * 0 is stored in both buffers, so prev is ready as the history for the
  // next call.
  DspUtils::SmoothWithPrevious(cur, prev, 0.5);
  EXPECT_EQ(Vec(cur), (V{0.5, 0.5}));
  EXPECT_EQ(Vec(prev), (V{0.5, 0.5}));
  ChannelBuffers curs = {Buf({0, 0}), Buf({2})}, prevs = {Buf({1, 1}), Buf({0})};
  DspUtils::SmoothListsWithPrevious(curs, prevs, 0.5);
  EXPECT_EQ(Vec(curs[0]), (V{0.5, 0.5}));
  EXPECT_EQ(Vec(prevs[1]), V{1});
  cur = Buf({1, 4});
  prev = Buf({3, 2});
  // The blend of {1, 4} and {3, 2} is {2, 3}, and the larger of blend and current value is kept: a
  // rise passes at once while a fall is smoothed.
  DspUtils::SmoothMaxWithPrevious(cur, prev, 0.5);
  EXPECT_EQ(Vec(cur), (V{2, 4}));
  DspUtils::SmoothWithPrevious(cur, prev = Buf({1}), 0.5); // counts differ: nothing
  EXPECT_EQ(Vec(cur), (V{2, 4}));
}

TEST(DspEnvelopesTest, PeakEnvelope)
{
  const WDL_TypedBuf<double> in = Buf({1, -2, 3, -4, 5, -1, 1});
  WDL_TypedBuf<double> out;
  // Without the flag the envelope climbs from 0 by 5/3 per sample to the peak and drops back to 0
  // by 2.5 per sample. With it, the peak value is held out to both ends.
  DspUtils::PeakEnvelope(in, out, false);
  EXPECT_NEAR_LIST((V{0, 5.0 / 3, 10.0 / 3, 5, 5, 2.5, 0}), Vec(out), 1e-12);
  DspUtils::PeakEnvelope(in, out, true);
  EXPECT_NEAR_LIST((V{5, 5, 5, 5, 5, 5, 5}), Vec(out), 1e-12);
  DspUtils::PeakEnvelope(Buf({1, 2, 3}), out, false); // no crossing: nothing to follow
  EXPECT_EQ(Vec(out), (V{0, 0, 0}));
  DspUtils::PeakEnvelope(WDL_TypedBuf<double>(), out, false);
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(DspEnvelopesTest, SmoothedEnvelopesLeaveOutputWhenTheSmootherFails)
{
  const WDL_TypedBuf<double> alternating = Buf({-2, 2, -2, 2, -2, 2});
  WDL_TypedBuf<double> out = Buf({42});
  DspUtils::SmoothedAbsEnvelope(alternating, out, 2); // window 12 > 6 values
  EXPECT_EQ(Vec(out), V{42});
  DspUtils::SignedSmoothEnvelope(alternating, out, false, 2);
  EXPECT_EQ(Vec(out), V{42});
  // The last argument is a fraction of the length: 6 * 0.1 = 0.6 is too narrow, while 0.5 below
  // gives a window of 3 and runs.
  DspUtils::SignedSmoothEnvelope(alternating, out, false, 0.1); // window below 2
  EXPECT_EQ(Vec(out), V{42});

  DspUtils::SmoothedAbsEnvelope(alternating, out, 0.5);
  EXPECT_NEAR_LIST((V{2, 2, 2, 2, 2, 2}), Vec(out), 1e-12); // brought back to the peak
  DspUtils::SignedSmoothEnvelope(alternating, out, true, 0.5);
  EXPECT_EQ(out.GetSize(), 6);
}

TEST(DspEnvelopesTest, Scalars)
{
  WDL_TypedBuf<double> a = Buf(V(12, 0.0)), b = Buf(V(12, 0.0));
  a.Get()[3] = 1;
  b.Get()[10] = 1;
  // The peaks are 10 - 3 = 7 samples apart, and the delay is rounded to a multiple of the last
  // argument: 7 / 4 = 1.75 becomes 2, hence 8.
  EXPECT_EQ(DspUtils::PeakDelay(a, b, 4), 8);
  EXPECT_EQ(DspUtils::PeakDelay(a, b, 1), 7);
  EXPECT_EQ(DspUtils::PeakDelay(b, a, 2), -8); // -3.5 rounds away from zero
  EXPECT_EQ(DspUtils::PeakDelay(a, WDL_TypedBuf<double>(), 4), 0);

  // A double root counts once. With a = 0 the equation is solved as linear, 2x - 4 = 0 giving 2,
  // and with b = 0 as well there is no root. Entries of r0 and r1 beyond count are fillers and are
  // not compared.
  struct Quad
  {
    double a, b, c;
    int count;
    double r0, r1;
  } quads[] = {{1, -3, 2, 2, 1, 2}, {1, 2, 1, 1, -1, 0}, {1, 0, 1, 0, 0, 0}, {0, 2, -4, 1, 2, 0}, {0, 0, 1, 0, 0, 0}};
  for (const Quad& q : quads)
  {
    double roots[2] = {0, 0};
    EXPECT_EQ(DspUtils::SolveQuadratic(roots, q.a, q.b, q.c), q.count) << q.a << q.b << q.c;
    if (q.count > 0) { EXPECT_DOUBLE_EQ(roots[0], q.r0); }
    if (q.count > 1) { EXPECT_DOUBLE_EQ(roots[1], q.r1); }
  }

  // 0.5 leaves 0.1 after two times 0.2, and 0.2 is twice 0.1. Binary fractions make those
  // remainders inexact, hence the wide tolerance.
  EXPECT_NEAR(DspUtils::Gcd(0.5, 0.2), 0.1, 0.001);
  EXPECT_NEAR(DspUtils::Gcd(0.2, 0.5), 0.1, 0.001);
  EXPECT_NEAR(DspUtils::GcdOfList({6, 4, 10}), 2, 0.001);
  EXPECT_EQ(DspUtils::GcdOfList({3}), 3);
  EXPECT_EQ(DspUtils::GcdOfList({}), 0);
  // A positive value below half a step still gives one full step, not 0. A step of 0 returns the
  // value unchanged.
  EXPECT_EQ(DspUtils::RoundToMultiple(0.3, 1), 1);
  EXPECT_EQ(DspUtils::RoundToMultiple(2.5, 1), 3);
  EXPECT_EQ(DspUtils::RoundToMultiple(2.4, 1), 2);
  EXPECT_EQ(DspUtils::RoundToMultiple(7, 0), 7);
  const double p[2] = {0, 0}, q[2] = {3, 4};
  EXPECT_EQ(DspUtils::Distance(p, q), 5);
}

namespace
{
// Four pixels per row of which three belong to the bitmap, as a sub-bitmap has them.
struct FakeBitmap
{
  // Two rows of stride 4, so indices 3 and 7 are padding outside the width of 3.
  uint32_t pixels[8];
  uint32_t* PixelData() { return pixels; }
  int PixelWidth() { return 3; }
  int PixelHeight() { return 2; }
  int RowStride() { return 4; }
};
} // namespace

TEST(DspEnvelopesTest, SwapRedBlueStaysInsideTheRows)
{
  FakeBitmap bm;
  for (uint32_t& p : bm.pixels) p = 0x11223344u;
  DspUtils::SwapRedBlue(&bm);
  // The bytes 22 and 44 trade places while 11 and 33 stay; padding pixels must keep their original
  // value.
  for (int i = 0; i < 8; i++) EXPECT_EQ(bm.pixels[i], (i % 4 == 3) ? 0x11223344u : 0x11443322u) << i;
  // The template argument is spelled out because nullptr gives nothing to deduce it from.
  DspUtils::SwapRedBlue<FakeBitmap>(nullptr);
}
