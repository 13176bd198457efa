// The streaming centred average with its priming block and halving steps, the one-shot
// mirrored form and the two-pass smoother.
#include "dsp/CMASmoother.h"

#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

using testbuf::Buf;
using testbuf::Vec;

namespace
{
typedef std::vector<double> V;
} // namespace

TEST(CMASmootherTest, StreamingApproachesTheLevelByHalvingSteps)
{
  CMASmoother s(8, 4);
  const V ones(8, 1.0);
  const V expected[] = {
    {0, 0, 0, 0, 0.75, 1, 1.25, 1.5},
    {1.5, 1.5, 1.5, 1.5, 1.25, 1.25, 1.25, 1.25},
    {1.25, 1.25, 1.25, 1.25, 1.125, 1.125, 1.125, 1.125},
  };
  for (const V& e : expected)
  {
    V out(8, -1);
    ASSERT_TRUE(s.SmoothBlock(ones.data(), out.data(), 8));
    EXPECT_EQ(out, e);
  }
  s.Restart();
  V out(8, -1);
  ASSERT_TRUE(s.SmoothBlock(ones.data(), out.data(), 8));
  EXPECT_EQ(out, expected[0]);
}

TEST(CMASmootherTest, ShortBlocksStayQueued)
{
  CMASmoother s(8, 4);
  const double in[3] = {1, 1, 1};
  double out[8] = {-1, -1, -1};
  EXPECT_FALSE(s.SmoothBlock(in, out, 3)); // shorter than the window
  EXPECT_EQ(out[0], -1);                   // not written
  const V more(8, 1.0);
  V o(8);
  // The two averages the short block made lead the next output.
  ASSERT_TRUE(s.SmoothBlock(more.data(), o.data(), 8));
  EXPECT_EQ(o, (V{0.75, 1, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25}));

  CMASmoother broken(8, 0); // a window of 0 divided by zero
  EXPECT_FALSE(broken.SmoothBlock(more.data(), o.data(), 8));
  CMA2Smoother two(8, 4);
  EXPECT_FALSE(two.SmoothBlock(nullptr, o.data(), 8));
}

TEST(CMASmootherTest, SmoothWhole)
{
  struct Case
  {
    V src;
    int window;
    bool ok;
    V dst;
  } cases[] = {
    {{2, 2, 2, 2, 2, 2}, 4, true, {2, 2, 2, 2, 2, 2}},
    {{2, 2, 2, 2, 2, 2}, 2, true, {2, 2, 2, 2, 2, 2}},
    {{1, 2, 3}, 4, false, {-1, -1, -1}},
    {{1, 2, 3}, 0, false, {-1, -1, -1}},
    {{1, 2, 3}, -2, false, {-1, -1, -1}},
    // The window equals the length: the head mirror reached src[n], one past the end.
    {{3, 3, 3, 3}, 4, true, {3, 3, 3, 3}},
  };
  for (const Case& c : cases)
  {
    V dst(c.src.size(), -1);
    EXPECT_EQ(CMASmoother::SmoothWhole(c.src.data(), dst.data(), int(c.src.size()), c.window), c.ok) << c.window;
    EXPECT_EQ(dst, c.dst) << c.window;
  }

  // A centred average: a step stays centred (even window: half a value late).
  const V step = {0, 0, 0, 0, 4, 4, 4, 4};
  V dst(8);
  ASSERT_TRUE(CMASmoother::SmoothWhole(step.data(), dst.data(), 8, 2));
  EXPECT_EQ(dst, (V{0, 0, 0, 2, 4, 4, 4, 4}));

  WDL_TypedBuf<double> out;
  EXPECT_FALSE(CMA2Smoother::SmoothWhole(Buf({1, 2, 3}), out, 1));
  EXPECT_TRUE(CMA2Smoother::SmoothWhole(Buf({5, 5, 5, 5, 5}), out, 2));
  EXPECT_EQ(Vec(out), (V{5, 5, 5, 5, 5}));
  EXPECT_FALSE(CMA2Smoother::SmoothWhole(Buf({5, 5}), out, 3));
}
