// Reductions, extremes, sums and comparisons; empty operands never divide by zero.
#include "dsp/DspStatistics.h"

#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>

using testbuf::Buf;
using testbuf::Vec;

TEST(DspStatisticsTest, NormsAndMeans)
{
  const double v[] = {3, 4};
  EXPECT_DOUBLE_EQ(DspUtils::RootMeanSquare(v, 2), std::sqrt(12.5));
  EXPECT_DOUBLE_EQ(DspUtils::RootMeanSquareOf(Buf({3, 4})), std::sqrt(12.5));
  // The expected 2.5 is sqrt(9 + 16) / 2: the count divides outside the root. The root mean square
  // above divides inside it, sqrt(25 / 2).
  EXPECT_DOUBLE_EQ(DspUtils::ScaledNorm(v, 2), 2.5);
  EXPECT_DOUBLE_EQ(DspUtils::ScaledNormOf(Buf({3, 4})), 2.5);
  EXPECT_DOUBLE_EQ(DspUtils::Mean(Buf({1, 2, 6})), 3.0);
  EXPECT_DOUBLE_EQ(DspUtils::MeanOfList({1, 2, 6}), 3.0);
  EXPECT_DOUBLE_EQ(DspUtils::MeanAbsOfArray(v, 2), 3.5);
  EXPECT_DOUBLE_EQ(DspUtils::MeanAbsoluteDeviation(Buf({1, 3})), 1.0);

  // Empty operands: 0, not 0/0 (the norms of an empty frame used to come out NaN).
  const WDL_TypedBuf<double> none;
  EXPECT_EQ(DspUtils::RootMeanSquare(v, 0), 0.0);
  EXPECT_EQ(DspUtils::RootMeanSquareOf(none), 0.0);
  // A negative count is treated as an empty one.
  EXPECT_EQ(DspUtils::ScaledNorm(v, -1), 0.0);
  EXPECT_EQ(DspUtils::ScaledNormOf(none), 0.0);
  EXPECT_EQ(DspUtils::ScaledNormOrZero(nullptr, 0), 0.0);
  EXPECT_EQ(DspUtils::ScaledNormOfOrZero(none), 0.0);
  EXPECT_EQ(DspUtils::MeanAbsOfArray(v, 0), 0.0);
  EXPECT_EQ(DspUtils::Mean(none), 0.0);
  EXPECT_EQ(DspUtils::MeanOfList({}), 0.0);
  EXPECT_EQ(DspUtils::MeanAbsoluteDeviation(none), 0.0);
}

TEST(DspStatisticsTest, MeansOfRanges)
{
  // Both ends are inclusive and clipped to the buffer: -5..1 becomes 0..1, so (1 + 2) / 2 = 1.5,
  // and 2..10 becomes 2..3, so 3.5. A reversed range, or one wholly outside, gives 0. The rows
  // with the largest and smallest int need the clipping to come before arithmetic on the ends,
  // since last + 1 or last - first would overflow.
  struct Case
  {
    int first, last;
    double mean, meanAbs;
  } cases[] = {
    {-5, 1, 1.5, 1.5}, {2, 10, 3.5, 3.5}, {3, 1, 0, 0}, {4, 9, 0, 0}, {-9, -1, 0, 0},
    {0, 2147483647, 2.5, 2.5}, {-2147483647 - 1, 0, 1, 1},
  };
  const WDL_TypedBuf<double> b = Buf({1, 2, 3, 4});
  for (const Case& c : cases)
  {
    EXPECT_DOUBLE_EQ(DspUtils::MeanOfRange(b, c.first, c.last), c.mean) << c.first << ".." << c.last;
    EXPECT_DOUBLE_EQ(DspUtils::MeanAbsOfRange(b, c.first, c.last), c.meanAbs) << c.first << ".." << c.last;
  }
  // The table's buffer holds positive values, where both means agree; negative ones show that
  // magnitudes are averaged: (1 + 3) / 2.
  EXPECT_DOUBLE_EQ(DspUtils::MeanAbsOfRange(Buf({-1, -3}), 0, 1), 2.0);
}

TEST(DspStatisticsTest, Extremes)
{
  // The result has a floor of -1e16, which is also the answer for an empty buffer.
  EXPECT_EQ(DspUtils::MaxValue(Buf({-2e16})), -1e16);
  EXPECT_EQ(DspUtils::MaxValue(WDL_TypedBuf<double>()), -1e16);
  EXPECT_EQ(DspUtils::MaxValue(Buf({1, 7, 3})), 7);
  const double a[] = {-3, 2};
  EXPECT_EQ(DspUtils::MaxOfArray(a, 2), 2);
  EXPECT_EQ(DspUtils::FindMaxValue(Buf({-2e15, -3e15})), -1e15);
  // Values this low count as no maximum, so the index is -1, as for an empty buffer. Callers must
  // test for it before indexing.
  EXPECT_EQ(DspUtils::ArgMax(Buf({-2e15, -3e15})), -1);
  EXPECT_EQ(DspUtils::ArgMax(WDL_TypedBuf<double>()), -1);
  // On a tie the first index wins.
  EXPECT_EQ(DspUtils::ArgMax(Buf({1, 5, 5, 2})), 1);
  EXPECT_EQ(DspUtils::MinValue(Buf({4, -1, 2})), -1);
  EXPECT_EQ(DspUtils::MinValue(WDL_TypedBuf<double>()), 0);
  EXPECT_EQ(DspUtils::MaxAbsOfArray(a, 2), 3);
  EXPECT_EQ(DspUtils::MaxAbsOfArray(a, 0), 0);
  EXPECT_EQ(DspUtils::LargestAbsValue(Buf({1, -9, 4})), 9);
  EXPECT_EQ(DspUtils::LargestAbsValue(WDL_TypedBuf<double>()), 0);

  WDL_TypedBuf<double> acc = Buf({1, 9});
  DspUtils::KeepMaxima(acc, Buf({5, 5}));
  EXPECT_EQ(Vec(acc), (std::vector<double>{5, 9}));
  DspUtils::KeepMaxima(acc, Buf({6, 1, -4})); // grows: the new entry starts from the value
  EXPECT_EQ(Vec(acc), (std::vector<double>{6, 9, -4}));
  // No count is passed, so v has as many entries as acc.
  const double v[] = {0, 10, 0};
  DspUtils::KeepMaximaOfArray(acc, v);
  EXPECT_EQ(Vec(acc), (std::vector<double>{6, 10, 0}));
}

TEST(DspStatisticsTest, SumsAndComparisons)
{
  const WDL_TypedBuf<double> b = Buf({1, -2, 3});
  EXPECT_EQ(DspUtils::Sum(b), 2);
  EXPECT_EQ(DspUtils::SumAbs(b), 6);
  EXPECT_EQ(DspUtils::SumPositive(b), 4);
  EXPECT_EQ(DspUtils::Sum(WDL_TypedBuf<double>()), 0);

  const double quiet[] = {1e-16, -1e-16};
  const double loud[] = {0, 2e-16};
  EXPECT_TRUE(DspUtils::IsSilentArray(nullptr, 5));
  // A sample exactly at 1e-16 is still silent.
  EXPECT_TRUE(DspUtils::IsSilentArray(quiet, 2));
  EXPECT_FALSE(DspUtils::IsSilentArray(loud, 2));
  EXPECT_TRUE(DspUtils::IsBelowThreshold(WDL_TypedBuf<double>(), 0));
  // The bound is inclusive: the largest entry is 3, so 3 passes and 2.9 fails.
  EXPECT_TRUE(DspUtils::IsBelowThreshold(b, 3));
  EXPECT_FALSE(DspUtils::IsBelowThreshold(b, 2.9));

  // AreEqual has a tolerance between 1e-16 and 2e-15, and a difference in length alone makes two
  // buffers unequal.
  struct Case
  {
    std::vector<double> a, b;
    bool equal;
  } cases[] = {
    {{0}, {1e-16}, true}, {{0}, {2e-15}, false}, {{1}, {1, 1}, false}, {{}, {}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(DspUtils::AreEqual(Buf(c.a), Buf(c.b)), c.equal);
  EXPECT_TRUE(DspUtils::AreClose(Buf({1, 2}), Buf({1.1, 1.9}), 0.11));
  EXPECT_FALSE(DspUtils::AreClose(Buf({1, 2}), Buf({1.1, 1.9}), 0.09));

  const double zeros[] = {0, 0}, twos[] = {2, 2}, half[] = {0.5, 0.5};
  // The expected values fit one minus the difference, held at 0: a difference of 0.5 gives 0.5,
  // while 2 would give -1 and comes out as 0.
  EXPECT_EQ(DspUtils::Similarity(zeros, twos, 2), 0.0);
  EXPECT_EQ(DspUtils::Similarity(twos, twos, 2), 1.0);
  EXPECT_DOUBLE_EQ(DspUtils::Similarity(zeros, half, 2), 0.5);
  EXPECT_EQ(DspUtils::Similarity(zeros, twos, 0), 1.0); // no division by a zero count
}
