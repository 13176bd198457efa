// Bins and frequencies, the log10, exponential and mel axes. Axes of no span, sizes of 0
// and frequencies whose logarithm is minus infinity give neutral values, never a division
// by zero, a read before the input or an out-of-range int conversion.
#include "dsp/DspAxes.h"

#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using testbuf::Buf;
using testbuf::Vec;

namespace
{
typedef std::vector<double> V;
} // namespace

TEST(DspAxesTest, BinsAndFrequencies)
{
  EXPECT_EQ(DspUtils::BinToFrequency(512, 1024, 48000), 24000);
  EXPECT_EQ(DspUtils::BinToFrequency(513, 1024, 48000), -1);
  EXPECT_EQ(DspUtils::BinToFrequency(0, 0, 48000), -1); // no buffer: no 0/0
  EXPECT_EQ(DspUtils::BinToFrequencyOfHalf(2, 4, 8000), 2000);
  EXPECT_EQ(DspUtils::BinToFrequencyOfHalf(5, 4, 8000), -1);
  EXPECT_EQ(DspUtils::BinToFrequencyOfHalf(0, 0, 8000), -1);

  double fraction = -1;
  EXPECT_EQ(DspUtils::FrequencyToBin(1024, &fraction, 1000, 48000), 21);
  EXPECT_NEAR(fraction, 1.0 / 3, 1e-12);
  EXPECT_EQ(DspUtils::FrequencyToBin(1024, &fraction, 1031.25, 48000), 22); // no floating noise
  EXPECT_NEAR(fraction, 0, 1e-12);
  EXPECT_EQ(DspUtils::FrequencyToBin(1024, &fraction, 1000, 0), 0); // rate 0
  EXPECT_EQ(fraction, 0);
  EXPECT_EQ(DspUtils::FrequencyToBin(1024, nullptr, 1e300, 48000), 2147483647); // no overflow

  WDL_TypedBuf<double> f;
  DspUtils::BinFrequencies(f, 4, 800);
  EXPECT_EQ(Vec(f), (V{0, 100, 200, 300}));
  double hz = -1, top = -1;
  DspUtils::HalfSpectrumSpacing(&hz, &top, 8, 800);
  EXPECT_EQ(hz, 200);
  EXPECT_EQ(top, 300);
  DspUtils::HalfSpectrumSpacing(&hz, &top, 0, 800);
  EXPECT_EQ(hz, 0);
  EXPECT_EQ(top, 0);

  struct Pow
  {
    int n, p;
  } pows[] = {{1000, 1024}, {1024, 1024}, {0, 1}, {-5, 1}, {3, 4}, {2147483647, 1 << 30}};
  for (const Pow& c : pows) EXPECT_EQ(DspUtils::RoundUpPowerOfTwo(c.n), c.p) << c.n;
}

TEST(DspAxesTest, Log10Axis)
{
  const WDL_TypedBuf<double> ramp = Buf({0, 1, 2, 3, 4, 5, 6, 7});
  WDL_TypedBuf<double> out;
  DspUtils::WarpToLog10Axis(out, ramp, 100);
  ASSERT_EQ(out.GetSize(), 8);
  for (int i = 0; i + 1 < 8; i++) EXPECT_LE(out.Get()[i], out.Get()[i + 1]);
  DspUtils::WarpToLog10Axis(out, Buf({5}), 100); // top 0: only the resize
  EXPECT_EQ(out.GetSize(), 1);

  // Below 1 Hz per bin the first positions are negative; they used to read before the
  // input. They keep 0 now, and the rest interpolate.
  DspUtils::UnwarpLog10Axis(out, Buf({1, 1, 1, 1, 1, 1, 1, 1}), 0.25);
  ASSERT_EQ(out.GetSize(), 8);
  EXPECT_EQ(out.Get()[1], 0); // log10(0.25) < 0
  WDL_TypedBuf<double> fresh;
  DspUtils::UnwarpLog10Axis(fresh, Buf({1, 1}), 1); // a 1 Hz axis: no logarithmic span
  EXPECT_EQ(Vec(fresh), (V{0, 0}));

  EXPECT_EQ(DspUtils::Log10WarpedFrequency(3, 2, 1), 0); // log10(1) = 0 below
  EXPECT_NEAR(DspUtils::Log10WarpedFrequency(10, 11, 10), 11 * 10 * 2.0 / 2, 1e-9);
  EXPECT_EQ(DspUtils::BinToLog10Bin(0, 16, 100), 0); // log10(0) = -inf, no int conversion of it
  EXPECT_EQ(DspUtils::BinToLog10Bin(8, 16, 100), 8);
  EXPECT_EQ(DspUtils::BinToLog10Bin(1, 16, 100), 6); // round(2 / log10(800) * 8) = round(5.51)
  EXPECT_EQ(DspUtils::BinToLog10Bin(1, 0, 100), 0);
}

TEST(DspAxesTest, ExponentialAxis)
{
  for (double k : {-3.0, -0.5, 0.0, 1.0, 4.0})
  {
    EXPECT_NEAR(DspUtils::ExpWarp(0, k), 0, 1e-15) << k;
    EXPECT_NEAR(DspUtils::ExpWarp(1, k), 1, 1e-15) << k;
    for (double x : {0.0, 3.0, 7.5})
      EXPECT_NEAR(DspUtils::ExpUnwarpScaled(DspUtils::ExpWarpScaled(x, 10, k), 10, k), x, 1e-9) << k << " " << x;
  }
  EXPECT_EQ(DspUtils::ExpWarp(0.25, 0), 0.25); // k = 0 is the straight line, not 0/0
  EXPECT_EQ(DspUtils::ExpWarpScaled(3, 0, 1), 0);
  EXPECT_EQ(DspUtils::ExpUnwarpScaled(3, 0, 1), 0);

  WDL_TypedBuf<double> b = Buf({10, 11, 12, 13});
  DspUtils::WarpExponential(b, 1);
  EXPECT_EQ(Vec(b), (V{10, 10, 11, 12}));
  WDL_TypedBuf<double> empty;
  DspUtils::WarpExponential(empty, 1);
  EXPECT_EQ(empty.GetSize(), 0);
}

TEST(DspAxesTest, MelScale)
{
  EXPECT_NEAR(DspUtils::HzToMel(700), 2595 * std::log10(2.0), 1e-9);
  for (double f : {0.0, 440.0, 12345.0}) EXPECT_NEAR(DspUtils::MelToHz(DspUtils::HzToMel(f)), f, 1e-6);

  const int n = 64;
  WDL_TypedBuf<double> in, out;
  in.Resize(n);
  for (int i = 0; i < n; i++) in.Get()[i] = 0.5;
  // Every position of the mel warp, the last one included, lies inside the input, so no
  // entry keeps the fill.
  DspUtils::WarpToMel(out, in, 100, -7);
  ASSERT_EQ(out.GetSize(), n);
  for (int i = 0; i < n; i++) EXPECT_DOUBLE_EQ(out.Get()[i], 0.5) << i;
  DspUtils::UnwarpFromMel(out, in, 100, -7);
  for (int i = 0; i < n; i++)
  {
    if (out.Get()[i] != -7) { EXPECT_DOUBLE_EQ(out.Get()[i], 0.5) << i; }
  }
  DspUtils::WarpToMel(out, Buf({3}), 100, -7); // no span: the fill only
  EXPECT_EQ(Vec(out), V{-7});

  EXPECT_NEAR(DspUtils::MelBinToHz(16, 8, 100), 800, 1e-9);
  EXPECT_EQ(DspUtils::MelBinToHz(1, 8, 100), 0); // no half spectrum
  EXPECT_EQ(DspUtils::BinToMelBin(8, 16, 100), 8);
  EXPECT_EQ(DspUtils::BinToMelBin(0, 16, 100), 0);
  EXPECT_EQ(DspUtils::BinToMelBin(3, 0, 100), 0);
  EXPECT_NEAR(DspUtils::BinToMelPosition(16, 4, 100), DspUtils::HzToMel(400) / DspUtils::HzToMel(800) * 8, 1e-12);
  EXPECT_EQ(DspUtils::HzToMelBin(16, 1e9, 100), 8);
  EXPECT_NEAR(DspUtils::HzToMelPosition(16, 1600, 100), DspUtils::HzToMel(1600) / DspUtils::HzToMel(800), 1e-12);
  EXPECT_EQ(DspUtils::HzToMelPosition(1, 1600, 100), 0);
}

// Each warp into its own input gives what it gives into another buffer holding the same
// values (entries it cannot interpolate keep them): the log10 warps read values they had
// already overwritten, the mel warps did nothing at all.
TEST(DspAxesTest, WarpsIntoTheirOwnInput)
{
  using Warp = std::function<void(WDL_TypedBuf<double>&, const WDL_TypedBuf<double>&)>;
  const struct
  {
    std::string what;
    Warp warp;
  } cases[] = {
    {"log10", [](auto& o, auto& i) { DspUtils::WarpToLog10Axis(o, i, 100); }},
    {"unwarp log10", [](auto& o, auto& i) { DspUtils::UnwarpLog10Axis(o, i, 100); }},
    {"mel", [](auto& o, auto& i) { DspUtils::WarpToMel(o, i, 100, -7); }},
    {"unwarp mel", [](auto& o, auto& i) { DspUtils::UnwarpFromMel(o, i, 100, -7); }},
  };
  const WDL_TypedBuf<double> ramp = Buf({0, 1, 2, 3, 4, 5, 6, 7});
  for (const auto& c : cases)
  {
    WDL_TypedBuf<double> other = ramp;
    c.warp(other, ramp);
    WDL_TypedBuf<double> self = ramp;
    c.warp(self, self);
    EXPECT_EQ(Vec(self), Vec(other)) << c.what;
  }
}
