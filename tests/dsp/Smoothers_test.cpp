// ParamSmoother's settle rule and first-target behaviour; SmoothAvgHistogram's length rules.
#include "dsp/Fft.h"
#include "dsp/ParamSmoother.h"
#include "dsp/SmoothAvgHistogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(ParamSmootherTest, FirstTargetIsTakenAtOnce)
{
  ParamSmoother s(10, 0, 0.9);
  s.SetTarget(3);
  EXPECT_EQ(s.CurrentValue(), 3);
  s.SetTarget(-2); // twice before the first step: follows both
  EXPECT_EQ(s.CurrentValue(), -2);
  s.Step();
  EXPECT_EQ(s.CurrentValue(), -2);
  EXPECT_TRUE(s.HasSettled());
  s.SetTarget(8); // after a step the value moves only by stepping
  EXPECT_EQ(s.CurrentValue(), -2);
  s.Step();
  EXPECT_EQ(s.CurrentValue(), (1 - 0.9) * 8 + 0.9 * -2);
  EXPECT_FALSE(s.HasSettled());

  s.ResetTo(1);
  EXPECT_EQ(s.CurrentValue(), 1);
  EXPECT_FALSE(s.HasSettled());
  s.SetTarget(4);
  EXPECT_EQ(s.CurrentValue(), 4);

  // After Clear (and by default) there is no value: the first step lands on the target.
  s.Clear();
  EXPECT_EQ(s.CurrentValue(), 0);
  s.SetTarget(5);
  s.Step();
  EXPECT_EQ(s.CurrentValue(), 5);
  ParamSmoother fresh;
  EXPECT_EQ(fresh.CurrentValue(), 0);
  fresh.SetTarget(7);
  fresh.Step();
  EXPECT_EQ(fresh.CurrentValue(), 7);
  fresh.SetTarget(8);
  fresh.Step();
  EXPECT_NEAR(fresh.CurrentValue(), 7.1, 1e-15); // default coefficient 0.9
}

TEST(ParamSmootherTest, SettleRule)
{
  struct Case
  {
    const char* what;
    double coefficient;
    double start;
    double target;
    int settleStep; // the step (1-based) that first reports settled
  } cases[] = {
    {"coefficient 0", 0.0, 0.0, 1.0, 2},
    {"target equal to the value", 0.9, 2.5, 2.5, 1},
    {"c 0.9, jump of 1", 0.9, 0.0, 1.0, 0}, // 0: computed below
  };
  for (const Case& c : cases)
  {
    ParamSmoother s(10, c.start, c.coefficient);
    s.Step(); // spends the first-target rule on the start value
    s.SetTarget(c.target);
    // The independent model: the step that moves by less than 1e-10.
    int expected = c.settleStep;
    if (expected == 0)
    {
      double v = c.start;
      for (int k = 1; k < 1000; k++)
      {
        const double next = (1 - c.coefficient) * c.target + c.coefficient * v;
        if (std::fabs(next - v) < 1e-10)
        {
          expected = k;
          break;
        }
        v = next;
      }
      ASSERT_GT(expected, 150) << c.what;
    }
    int settledAt = 0;
    for (int k = 1; k <= 1000 && !settledAt; k++)
    {
      s.Step();
      if (s.HasSettled()) settledAt = k;
    }
    EXPECT_EQ(settledAt, expected) << c.what;
    EXPECT_EQ(s.CurrentValue(), c.target) << c.what << ": exactly on the target once settled";
  }
}

TEST(ParamSmootherTest, CoefficientZeroArrivesInOneStep)
{
  ParamSmoother s(10, 0, 0.5);
  s.Step();
  s.SetCoefficient(0);
  s.SetTarget(1);
  s.Step();
  EXPECT_EQ(s.CurrentValue(), 1);
  EXPECT_FALSE(s.HasSettled()); // it moved by 1
  s.Step();
  EXPECT_TRUE(s.HasSettled());
}

TEST(SmoothAvgHistogramTest, LengthRulesAndAveraging)
{
  SmoothAvgHistogram h(1024, 0.8, -60);
  WDL_TypedBuf<double> out;
  h.CopyValues(out);
  ASSERT_EQ(out.GetSize(), 1024);
  EXPECT_EQ(out[0], -60);
  EXPECT_EQ(out[1023], -60);

  for (int wrongCount : {1023, 1025, 0})
  {
    WDL_TypedBuf<double> in;
    in.Resize(wrongCount);
    for (int i = 0; i < wrongCount; i++) in[i] = 0;
    h.BlendValues(in);
    h.CopyValues(out);
    EXPECT_EQ(out[0], -60) << wrongCount;
  }

  WDL_TypedBuf<double> in;
  in.Resize(1024);
  for (int i = 0; i < 1024; i++) in[i] = 0;
  h.BlendValues(in);
  h.CopyValues(out);
  EXPECT_EQ(out[5], (1 - 0.8) * 0 + 0.8 * -60);

  // ForceValues takes the first 1024 of a longer input; then BlendValues with the same
  // input leaves the values equal to it.
  WDL_TypedBuf<double> longer;
  longer.Resize(1025);
  for (int i = 0; i < 1025; i++) longer[i] = i;
  h.ForceValues(longer);
  h.CopyValues(out);
  EXPECT_EQ(out[1023], 1023);
  WDL_TypedBuf<double> shorter;
  shorter.Resize(1023);
  h.ForceValues(shorter); // shorter: ignored
  longer.Resize(1024);
  h.BlendValues(longer);
  h.CopyValues(out);
  for (int i = 0; i < 1024; i += 100) EXPECT_NEAR(out[i], i, 1e-12);

  h.BlendValue(3, 103);
  h.BlendValue(1024, 5); // outside: nothing
  h.BlendValue(-1, 5);
  h.CopyValues(out);
  EXPECT_NEAR(out[3], 0.2 * 103 + 0.8 * 3, 1e-12);

  h.Refill();
  h.CopyValues(out);
  EXPECT_EQ(out[3], -60);
  h.ResizeAndRefill(4);
  h.CopyValues(out);
  EXPECT_EQ(out.GetSize(), 4);

  SmoothAvgHistogram empty(0, 0.8, -60);
  empty.BlendValues(WDL_TypedBuf<double>());
  empty.ForceValues(longer);
  empty.CopyValues(out);
  EXPECT_TRUE(out.Empty());
}

// A constant blends and forces as a buffer of it would, under the same length rules.
TEST(SmoothAvgHistogramTest, ConstantsActAsBuffersOfThem)
{
  SmoothAvgHistogram byBuffer(1024, 0.8, -60), byConstant(1024, 0.8, -60);
  for (int count : {1024, 1023, 1025, 0})
  {
    WDL_TypedBuf<double> flat;
    flat.Resize(count);
    for (int i = 0; i < count; ++i) flat[i] = -47.3;
    byBuffer.BlendValues(flat);
    byConstant.BlendConstant(-47.3, count);
    byBuffer.ForceValues(flat);
    byConstant.ForceConstant(-47.3, count);
    byBuffer.BlendValues(flat);
    byConstant.BlendConstant(-47.3, count);
    ASSERT_EQ(byConstant.Values().GetSize(), 1024);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(byConstant.Values()[i], byBuffer.Values()[i]) << count;
  }
}

// Both vector paths blend to (1 - blend) x + blend v bit for bit, the values after the last
// group of four included.
TEST(SmoothAvgHistogramTest, BlendsTheSameOnEitherVectorPath)
{
  const int n = 1027;
  WDL_TypedBuf<double> in;
  in.Resize(n);
  for (int i = 0; i < n; ++i) in[i] = -130.0 + 0.137 * i;
  const bool avx = FftSelectVectorPath(true);
  for (bool vector : {false, true})
  {
    FftSelectVectorPath(vector);
    SmoothAvgHistogram h(n, 0.8, -60);
    h.BlendValues(in);
    h.BlendConstant(-37.5, n);
    for (int i = 0; i < n; ++i)
    {
      const double once = (1.0 - 0.8) * in[i] + 0.8 * -60.0;
      ASSERT_EQ(h.Values()[i], (1.0 - 0.8) * -37.5 + 0.8 * once) << "vector " << vector << " value " << i;
    }
  }
  FftSelectVectorPath(avx);
}
