// Decimations, linear resampling, interpolation and table lookup. Factors that keep
// nothing (0, negative, not a number) end at once with an empty result.
#include "dsp/DspResample.h"

#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using testbuf::Buf;
using testbuf::Vec;

namespace
{
// Checks the ways DspUtils shortens, stretches, blends and looks up sampled data. Table rows and
// literal buffers feed each operation, and the output is compared with values that follow from a
// few multiplications. Outputs are seeded with a marker or carried over from the previous call,
// which separates an operation that empties its output from one that leaves it alone. Some calls
// use one buffer as both input and output.
typedef std::vector<double> V;
} // namespace

TEST(DspResampleTest, Decimations)
{
  using Op = std::function<void(WDL_TypedBuf<double>&, const WDL_TypedBuf<double>&)>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // DecimatePeaks keeps the value of largest magnitude in each group, sign included, so {1, -5}
  // gives -5. DecimateBySkipping first fixes the output length, 7 * 0.34 = 2.38 giving 2, then
  // steps by 1 / 0.34 = 2.94 and truncates, which picks indices 0 and 2.
  struct Case
  {
    std::string what;
    V in;
    Op op;
    V out;
  } cases[] = {
    {"peaks", {1, -5, 2, 3}, [](auto& o, auto& i) { DspUtils::DecimatePeaks(o, i, 0.5); }, {-5, 3}},
    {"peaks copy", {1, 2}, [](auto& o, auto& i) { DspUtils::DecimatePeaks(o, i, 1); }, {1, 2}},
    {"peaks empty", {}, [](auto& o, auto& i) { DspUtils::DecimatePeaks(o, i, 0.5); }, {42}},
    {"peaks negative", {1, 2}, [](auto& o, auto& i) { DspUtils::DecimatePeaks(o, i, -0.5); }, {}},
    {"peaks NaN", {1, 2}, [nan](auto& o, auto& i) { DspUtils::DecimatePeaks(o, i, nan); }, {}},
    {"wave crossing", {1, 2, 3, 2, -1, -2, -3, -2}, [](auto& o, auto& i) { DspUtils::DecimateWaveform(o, i, 0.25); },
     {1, -3}},
    {"wave rising", {1, 2, 3, 2, 4, 5, 6, 5}, [](auto& o, auto& i) { DspUtils::DecimateWaveform(o, i, 0.25); }, {1, 6}},
    {"wave zero", {0, 1, 2, 1, 0, -1, -2, -1}, [](auto& o, auto& i) { DspUtils::DecimateWaveform(o, i, 0.25); },
     {0, 2}},
    {"wave negative", {1, 2}, [](auto& o, auto& i) { DspUtils::DecimateWaveform(o, i, -1); }, {}},
    {"skip", {0, 1, 2, 3, 4, 5, 6}, [](auto& o, auto& i) { DspUtils::DecimateBySkipping(o, i, 0.5); }, {0, 2, 4}},
    {"skip third", {0, 1, 2, 3, 4, 5, 6}, [](auto& o, auto& i) { DspUtils::DecimateBySkipping(o, i, 0.34); },
     {0, 2}},
    {"skip above 1", {7, 8}, [](auto& o, auto& i) { DspUtils::DecimateBySkipping(o, i, 1.5); }, {7, 7, 7}},
    {"skip empty", {}, [](auto& o, auto& i) { DspUtils::DecimateBySkipping(o, i, 0.5); }, {}},
    {"skip zero", {1, 2}, [](auto& o, auto& i) { DspUtils::DecimateBySkipping(o, i, 0); }, {}},
    {"halving negative", {1, 2, 3}, [](auto& o, auto& i) { DspUtils::DecimateWaveformByHalving(o, i, -0.5); }, {}},
    {"halving tiny", {1, 2, 3}, [](auto& o, auto& i) { DspUtils::DecimateWaveformByHalving(o, i, 0.1); }, {}},
    {"halving copy", {1, 2, 3}, [](auto& o, auto& i) { DspUtils::DecimateWaveformByHalving(o, i, 1); }, {1, 2, 3}},
  };
  for (const Case& c : cases)
  {
    // The 42 tells two outcomes apart: DecimatePeaks on empty input leaves it in place, while
    // DecimateBySkipping clears the output.
    WDL_TypedBuf<double> out = Buf({42});
    c.op(out, Buf(c.in));
    EXPECT_EQ(Vec(out), c.out) << c.what;
  }

  WDL_TypedBuf<double> b = Buf({1, -5, 2, 3});
  DspUtils::DecimatePeaksInPlace(b, 0.5);
  EXPECT_EQ(Vec(b), (V{-5, 3}));
  // The input here is the previous result {-5, 3}, and the larger magnitude wins again.
  DspUtils::DecimatePeaks(b, b, 0.5); // the same buffer both ways
  EXPECT_EQ(Vec(b), V{-5});
  b = Buf({0, 1, 2, 3, 4, 5});
  DspUtils::DecimateByStep(b, 2);
  EXPECT_EQ(Vec(b), (V{0, 2, 4}));
  for (int step : {0, -3}) // a step below 1 divided by zero or never ended
  {
    DspUtils::DecimateByStep(b, step);
    EXPECT_EQ(Vec(b), (V{0, 2, 4}));
  }
}

TEST(DspResampleTest, HalvingReachesTheTarget)
{
  WDL_TypedBuf<double> in, out;
  in.Resize(1000);
  for (int i = 0; i < 1000; i++) in.Get()[i] = std::sin(i * 0.05);
  // Another halving of 125 would give 62, below the target, so the final step goes straight to
  // 1000 * 0.1 = 100.
  DspUtils::DecimateWaveformByHalving(out, in, 0.1); // 1000 -> 500 -> 250 -> 125 -> 100
  EXPECT_EQ(out.GetSize(), 100);
}

TEST(DspResampleTest, LinearResampling)
{
  WDL_TypedBuf<double> out;
  // The step is (2 - 1) / 4 = 0.25 input samples, so the last output sits at 0.75 and the final
  // input value is not reached. ResampleLinearKeepLast below overwrites that last entry with 10.
  DspUtils::ResampleLinear(out, Buf({0, 10}), 4);
  EXPECT_EQ(Vec(out), (V{0, 2.5, 5, 7.5}));
  WDL_TypedBuf<double> b = Buf({0, 10});
  DspUtils::ResampleLinearKeepLast(b, 4);
  EXPECT_EQ(Vec(b), (V{0, 2.5, 5, 10}));
  DspUtils::ResampleLinear(out, Buf({0, 10}), 0); // n = 0 divided by zero
  EXPECT_EQ(out.GetSize(), 0);
  // A single value has no neighbour to interpolate towards, so the output is sized but holds
  // zeros.
  DspUtils::ResampleLinear(out, Buf({3}), 2);
  EXPECT_EQ(Vec(out), (V{0, 0}));
  b = Buf({1, 2, 3});
  DspUtils::ResampleLinear(b, b, 2); // in place through the same buffer
  EXPECT_EQ(Vec(b), (V{1, 2}));
  // A length of 0 leaves the buffer alone here, whereas ResampleLinear above returns an empty one.
  DspUtils::ResampleLinearKeepLast(b, 0);
  EXPECT_EQ(Vec(b), (V{1, 2}));
}

TEST(DspResampleTest, Interpolation)
{
  EXPECT_EQ(DspUtils::Interpolate(2, 4, 0.25), 2.5);
  WDL_TypedBuf<double> out;
  DspUtils::InterpolateBuffers(out, Buf({0, 10}), Buf({10, 20, 99}), 0.5);
  EXPECT_EQ(Vec(out), (V{5, 15}));
  DspUtils::InterpolateBuffers(out, Buf({0, 10}), Buf({1}), 0.5); // b too short: nothing
  EXPECT_EQ(Vec(out), (V{5, 15}));
  const WDL_TypedBuf<double> corners[4] = {Buf({0}), Buf({10}), Buf({20}), Buf({30})};
  // At the centre each corner weighs a quarter: (0 + 10 + 20 + 30) / 4 = 15.
  DspUtils::InterpolateBilinear(out, corners, 0.5, 0.5);
  EXPECT_EQ(Vec(out), V{15});
  ChannelBuffers list = {Buf({1, 2}), Buf({3, 4, 5})};
  // The first buffer sets the length, so the extra 5 in the second one is ignored.
  DspUtils::AverageOfBuffers(out, list);
  EXPECT_EQ(Vec(out), (V{2, 3}));
  list.push_back(Buf({1})); // shorter than the first: would be read past its end
  DspUtils::AverageOfBuffers(out, list);
  EXPECT_EQ(Vec(out), (V{2, 3}));

  WDL_TypedBuf<ComplexBin> a, b, s;
  const ComplexBin av[] = {{0, 2}}, bv[] = {{4, 6}};
  a.Set(av, 1);
  b.Set(bv, 1);
  DspUtils::InterpolateSpectra(s, a, b, 0.5);
  EXPECT_EQ(s.Get()[0].re, 2);
  EXPECT_EQ(s.Get()[0].im, 4);
}

TEST(DspResampleTest, TableLookup)
{
  const WDL_TypedBuf<double> xs = Buf({1, 2, 4}), ys = Buf({10, 20, 40});
  // For x = 3 the segment is 1, between 2 and 4, and the fraction is 0.5, giving 20 + 0.5 * 20 =
  // 30. Below the first x the result is held at the start of segment 0. The last x itself already
  // counts as outside and reports segment -1.
  struct Case
  {
    double x;
    int segment;
    double fraction, value;
  } cases[] = {{3, 1, 0.5, 30}, {0, 0, 0, 10}, {4, -1, 0, 10}, {5, -1, 0, 10}, {1, 0, 0, 10}, {1.5, 0, 0.5, 15}};
  for (const Case& c : cases)
  {
    // Starting at -1 proves that the fraction is written even when no segment is found.
    double t = -1;
    EXPECT_EQ(DspUtils::FindSegment(xs, &t, c.x), c.segment) << c.x;
    EXPECT_DOUBLE_EQ(t, c.fraction) << c.x;
    EXPECT_DOUBLE_EQ(DspUtils::InterpolateSorted(xs, ys, c.x), c.value) << c.x;
  }
  EXPECT_EQ(DspUtils::InterpolateSorted(xs, WDL_TypedBuf<double>(), 3), 0); // no values to read

  // The pairs need not be in order: 2.5 lies halfway between x = 2 and x = 3, so the value is
  // halfway between 20 and 30.
  EXPECT_DOUBLE_EQ(DspUtils::InterpolateUnsorted(Buf({3, 1, 2}), Buf({30, 10, 20}), 2.5), 25);
  WDL_TypedBuf<double> px = Buf({3, 1, 2}), py = Buf({30, 10});
  // Each y travels with its x, and py grows to the length of px.
  DspUtils::SortPairs(px, &py);
  EXPECT_EQ(Vec(px), (V{1, 2, 3}));
  EXPECT_EQ(Vec(py), (V{10, 0, 30})); // the missing y counted as 0
  // Only x decides the order; the larger y of the first point plays no part.
  EXPECT_TRUE(DspUtils::ComparePointsByX({1, 9}, {2, 0}));
}
