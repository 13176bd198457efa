// Window makers and the overlap-sum normalisation of the engine's windows.
#include "dsp/WindowShapes.h"
#include "tests/host/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
std::vector<double> Vec(const WDL_TypedBuf<double>& b) { return std::vector<double>(b.Get(), b.Get() + b.GetSize()); }

void ExpectNear(const WDL_TypedBuf<double>& got, const std::vector<double>& want, double tol = 1e-15)
{
  ASSERT_EQ(got.GetSize(), int(want.size()));
  for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(got[int(i)], want[i], tol) << "index " << i;
}
} // namespace

TEST(WindowShapesTest, SmallWindows)
{
  WDL_TypedBuf<double> w;
  WindowShapes::Hann(5, w);
  ExpectNear(w, {0, 0.5, 1, 0.5, 0});
  WindowShapes::Hann(4, w);
  ExpectNear(w, {0, 0.75, 0.75, 0});
  WindowShapes::Hann(1, w); // a single point passes its sample
  ExpectNear(w, {1});
  WindowShapes::Triangle(4, w);
  ExpectNear(w, {0, 0.5, 1, 0.5});
  WindowShapes::Triangle(5, w);
  ExpectNear(w, {0, 0.5, 1.5, 1, 0.5});
  WindowShapes::Triangle(1, w);
  ExpectNear(w, {1});
  WindowShapes::Constant(3, w, 0.25);
  ExpectNear(w, {0.25, 0.25, 0.25});
  WindowShapes::SqrtHann(5, w);
  ExpectNear(w, {0, std::sqrt(0.5), 1, std::sqrt(0.5), 0});
  WindowShapes::HalfSqrtHann(5, w);
  ExpectNear(w, {0, 0.5 * std::sqrt(0.5), 0.5, 0.5 * std::sqrt(0.5), 0});
  WindowShapes::FourthRootHann(5, w);
  ExpectNear(w, {0, std::pow(0.5, 0.25), 1, std::pow(0.5, 0.25), 0});
  WindowShapes::HannSumTwo(5, w);
  ExpectNear(w, {0, 0.5, 1, 0.5, 0});
  WindowShapes::HannSumTwoEnergy(5, w);
  ExpectNear(w, {0, 1.0 / 3, 2.0 / 3, 1.0 / 3, 0});
  WindowShapes::HannSumTwo(2, w); // both values 0: no division by a zero sum
  ExpectNear(w, {0, 0});

  // n <= 0 leaves the output empty, whatever it held.
  for (int n : {0, -4})
  {
    WindowShapes::Hann(n, w);
    EXPECT_TRUE(w.Empty());
    WindowShapes::Constant(3, w, 1);
    WindowShapes::Gaussian(n, w, 0.5);
    EXPECT_TRUE(w.Empty());
  }
}

TEST(WindowShapesTest, HannPowerAndGaussians)
{
  WDL_TypedBuf<double> hann, power;
  WindowShapes::Hann(2048, hann);
  WindowShapes::HannPower(2048, power, 1.0);
  EXPECT_EQ(Vec(power), Vec(hann));
  WindowShapes::HannPower(2048, power, 2.0);
  for (int i = 0; i < 2048; i += 97) EXPECT_NEAR(power[i], hann[i] * hann[i], 1e-16);

  WDL_TypedBuf<double> g;
  WindowShapes::Gaussian(9, g, 0.1);
  EXPECT_EQ(g[4], 1.0);
  EXPECT_EQ(g[0], g[8]);
  EXPECT_NEAR(g[0], std::exp(-std::pow(4.0 / (2 * 9 * 0.1), 2)), 1e-15);
  EXPECT_NEAR(WindowShapes::GaussianDensity(1.0, 0.0), 1 / 2.5066282746310002, 1e-16);
  EXPECT_NEAR(WindowShapes::GaussianDensity(2.0, 2.0), std::exp(-0.5) / (2.5066282746310002 * 2), 1e-16);
  WindowShapes::GaussianDensityWindow(4, g, 2.0);
  EXPECT_NEAR(g[2], 1 / (2.5066282746310002 * 2), 1e-16); // t = 0
  EXPECT_NEAR(g[0], std::exp(-16.0 / 8) / (2.5066282746310002 * 2), 1e-16);
}

TEST(WindowShapesTest, RadialHann2D)
{
  WDL_TypedBuf<double> w;
  WindowShapes::RadialHann2D(3, w);
  ASSERT_EQ(w.GetSize(), 9);
  EXPECT_NEAR(w[4], 1.0, 1e-15);
  const double r = std::sqrt(1 / std::sqrt(2.0));
  EXPECT_NEAR(w[1], 0.5 * (1 - std::cos(2 * M_PI * 0.5 * (1 - r))), 1e-15);
  EXPECT_EQ(w[1], w[3]);
  EXPECT_EQ(w[0], w[8]);
  WindowShapes::RadialHann2D(4, w); // even: the grid would reach past the buffer
  EXPECT_EQ(w.GetSize(), 16);
  WindowShapes::RadialHann2D(1, w);
  ExpectNear(w, {1});
}

TEST(WindowShapesTest, OverlapSums)
{
  WDL_TypedBuf<double> w;
  struct Case
  {
    const char* what;
    int n;
    int kind; // 0 constant 1, 1 Hann, 2 Hann squared
    int overlap;
    double want;
  } cases[] = {
    {"constant", 2048, 0, 4, 4.0},
    {"constant, hop 333", 1000, 0, 3, 4.0},
    {"Hann", 2048, 1, 4, 1.9990234375},
    {"Hann squared", 2048, 2, 4, 1.4992675781250004},
    {"short Hann squared", 16, 2, 4, -1.0},
    {"no overlap", 16, 0, 0, -1.0},
    {"more overlaps than samples", 4, 0, 5, -1.0},
  };
  for (const Case& c : cases)
  {
    if (c.kind == 0) WindowShapes::Constant(c.n, w, 1.0);
    else WindowShapes::HannPower(c.n, w, c.kind);
    EXPECT_NEAR(WindowShapes::OverlapSum(w, c.overlap), c.want, 1e-12 * std::fabs(c.want)) << c.what;
  }
  EXPECT_EQ(WindowShapes::OverlapSum(WDL_TypedBuf<double>(), 4), -1.0);
}

// Hann^(V/2), the product of the engine's two shape-2 windows, sums to a constant within
// 0.001 from n = 1024 at V = 2, from n = 128 at V = 4 and for every n at V = 8.
TEST(WindowShapesTest, OverlapSumTolerance)
{
  WDL_TypedBuf<double> w;
  const struct
  {
    int overlap;
    int firstPassing;
  } rules[] = {{2, 1024}, {4, 128}, {8, 16}};
  for (const auto& rule : rules)
    for (int n = 16; n <= 4096; n *= 2)
    {
      WindowShapes::HannPower(n, w, rule.overlap / 2.0);
      EXPECT_EQ(WindowShapes::OverlapSum(w, rule.overlap) > 0, n >= rule.firstPassing) << "n " << n << " V " << rule.overlap;
    }
}

// The engine's (1, 1) case: both windows Hann, synthesis divided by the overlap sum of
// Hann squared; the result reconstructs within -2.31e-5 / +2.09e-5.
TEST(WindowShapesTest, NormalisedHannPairRipple)
{
  const int n = 2048, overlap = 4, hop = n / overlap;
  WDL_TypedBuf<double> analysis, synthesis, product;
  WindowShapes::HannPower(n, analysis, 1.0);
  WindowShapes::HannPower(n, synthesis, 1.0);
  WindowShapes::HannPower(n, product, 2.0);
  WindowShapes::DivideBy(synthesis, WindowShapes::OverlapSum(product, overlap));
  double lo = 1, hi = -1;
  for (int i = 0; i < hop; i++)
  {
    double sum = 0;
    for (int f = 0; f < overlap; f++) sum += analysis[i + f * hop] * synthesis[i + f * hop];
    lo = std::min(lo, sum - 1);
    hi = std::max(hi, sum - 1);
  }
  EXPECT_NEAR(lo, -2.31e-5, 0.01e-5);
  EXPECT_NEAR(hi, 2.09e-5, 0.01e-5);
}

// The engine rebuilds its windows on every restart, which a transport start runs on the
// audio thread: measuring the overlap sum must not allocate.
TEST(WindowShapesTest, OverlapSumAllocatesNothing)
{
  WDL_TypedBuf<double> w;
  WindowShapes::HannPower(2048, w, 2.0);
  testhost::AllocationCounter::Count() = 0;
  double sum = 0.0;
  {
    const testhost::CountedStretch counted;
    sum = WindowShapes::OverlapSum(w, 4);
  }
  EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0);
  EXPECT_NEAR(sum, 1.4992675781250004, 1e-12);
}

TEST(WindowShapesTest, NormaliseDivideApply)
{
  WDL_TypedBuf<double> w;
  WindowShapes::Constant(2048, w, 1.0);
  WindowShapes::NormalizeOverlapSum(w, 4);
  EXPECT_EQ(w[0], 0.25);
  EXPECT_EQ(w[2047], 0.25);
  // A failed sum (-1) would flip the window's sign: it is left as it was.
  WindowShapes::HannPower(16, w, 2.0);
  const std::vector<double> before = Vec(w);
  WindowShapes::NormalizeOverlapSum(w, 4);
  EXPECT_EQ(Vec(w), before);
  WindowShapes::Constant(8, w, 0.0);
  WindowShapes::NormalizeOverlapSum(w, 2); // a zero sum: no infinities
  EXPECT_EQ(w[3], 0.0);

  WindowShapes::Constant(3, w, 3.0);
  WindowShapes::DivideBy(w, 2.0);
  ExpectNear(w, {1.5, 1.5, 1.5});

  WDL_TypedBuf<double> window, buffer;
  WindowShapes::Hann(4, window);
  WindowShapes::Constant(5, buffer, 2.0);
  WindowShapes::Apply(window, buffer);
  ExpectNear(buffer, {2, 2, 2, 2, 2});
  WindowShapes::Constant(4, buffer, 2.0);
  WindowShapes::Apply(window, buffer);
  ExpectNear(buffer, {0, 1.5, 1.5, 0});
}
