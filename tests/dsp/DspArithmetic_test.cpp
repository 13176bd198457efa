// Element-wise arithmetic, fills and the length and order operations. The circular
// operations, rotation and repetition take any shift, start or count without reading or
// writing outside the buffer (the sanitizer build checks that).
#include "dsp/DspArithmetic.h"

#include "dsp/Fft.h"
#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <string>

using testbuf::Buf;
using testbuf::Vec;

namespace
{
// Runs the element-wise, fill, length and order operations of DspUtils on small literal buffers
// and compares the results with values worked out by hand. Buf builds the operands and Vec turns a
// buffer back into a vector for the comparison. Several blocks carry one buffer through a chain of
// calls, so an expected value may be what an earlier call left there, and reordering the calls
// breaks the later checks. The final test compares a thresholded sum with a plain loop on both
// settings of the vector path, then hands the path setting back.
typedef std::vector<double> V;
} // namespace

TEST(DspArithmeticTest, ElementWise)
{
  // The 7 is a marker: the first call has operands of 3 and 4 entries, and a refused call must
  // neither resize out nor write to it.
  WDL_TypedBuf<double> out = Buf({7});
  DspUtils::AddBuffers(Buf({1, 2, 3}), Buf({1, 2, 3, 4}), out);
  EXPECT_EQ(Vec(out), V{7}); // counts differ: untouched
  DspUtils::AddBuffers(Buf({1, 2}), Buf({3, 4}), out);
  EXPECT_EQ(Vec(out), (V{4, 6}));
  DspUtils::MultiplyBuffers(Buf({1, 2}), Buf({3, 4}), out);
  EXPECT_EQ(Vec(out), (V{3, 8}));
  DspUtils::AverageBuffers(out, Buf({1, 2}), Buf({3, 4, 5}));
  EXPECT_EQ(Vec(out), (V{2, 3}));
  // The results are 3 - 1 = 2 and 5 - 2 = 3. The surplus 9 sits in the second operand here and in
  // the first operand of the Subtract call, and neither call lets it lengthen the output.
  DspUtils::Difference(out, Buf({1, 2}), Buf({3, 5, 9}));
  EXPECT_EQ(Vec(out), (V{2, 3}));
  DspUtils::Subtract(out, Buf({1, 2, 9}), Buf({3, 5}));
  EXPECT_EQ(Vec(out), (V{2, 3}));
  DspUtils::AddInto(out, Buf({1, 2, 3}), Buf({1})); // second operand too short: nothing
  EXPECT_EQ(Vec(out), (V{2, 3}));

  WDL_TypedBuf<double> b = Buf({1, 1, 1});
  // Only the two shared positions change, to 1 + 1 and 1 + 2. AddBuffer and ApplyGains below
  // refuse a short operand altogether, so b keeps {2, 3, 1} through both.
  DspUtils::AddCommon(b, Buf({1, 2}));
  EXPECT_EQ(Vec(b), (V{2, 3, 1}));
  DspUtils::AddBuffer(b, Buf({1})); // too short: nothing
  EXPECT_EQ(Vec(b), (V{2, 3, 1}));
  DspUtils::ApplyGains(b, Buf({2, 2}));
  EXPECT_EQ(Vec(b), (V{2, 3, 1}));
  // Two gains are spread over three entries without blending: the first two entries take 10 and
  // the last takes 0, so {2, 3, 1} becomes {20, 30, 0}.
  DspUtils::ApplyResampledGains(b, Buf({10, 0}));
  EXPECT_EQ(Vec(b), (V{20, 30, 0}));

  // The gain runs in a straight line from the first entry to the last, 0, 0.5, 1 over three
  // entries. A single entry has no span to divide by and takes the starting gain, 2 * 3 = 6.
  struct Ramp
  {
    V in;
    double from, to;
    V out;
  } ramps[] = {{{1, 1, 1}, 0, 1, {0, 0.5, 1}}, {{2}, 3, 9, {6}}, {{}, 1, 2, {}}};
  for (const Ramp& r : ramps)
  {
    WDL_TypedBuf<double> x = Buf(r.in);
    DspUtils::ApplyRamp(x, r.from, r.to);
    EXPECT_EQ(Vec(x), r.out);
  }

  WDL_TypedBuf<double> ratio = Buf({1, 1, 1, -1});
  // The quotient is held to at most 1 before it scales the entry: 1/2 gives 0.5, while 4/1 acts as
  // 1, so the last entry stays -1 instead of becoming -4.
  DspUtils::ApplyRatioClamped(ratio, Buf({1, 4, 0, 4}), Buf({2, 1, 1, 1}));
  EXPECT_EQ(Vec(ratio), (V{0.5, 1, 0, -1}));

  WDL_TypedBuf<double> roots = Buf({-8, 8, 0});
  // The root is taken of the magnitude and the sign put back, so -8 gives -2 where a plain pow
  // with a fractional exponent would give NaN.
  DspUtils::SignedRoot(roots, 3);
  EXPECT_NEAR_LIST((V{-2, 2, 0}), Vec(roots), 1e-12);
  WDL_TypedBuf<double> sq = Buf({-4, 4});
  DspUtils::SqrtPositive(sq);
  EXPECT_EQ(Vec(sq), (V{-4, 2}));
}

TEST(DspArithmeticTest, ScalarsClampsAndSign)
{
  EXPECT_EQ(DspUtils::PowerOf(3, 2), 8);
  EXPECT_DOUBLE_EQ(DspUtils::Root(27, 3), 3);
  // Scaled by 100 this is 100.5000001, which rounds to 101. The small excess matters, because the
  // double nearest 1.005 lies just below the tie. The next line shows that ties go away from zero.
  EXPECT_DOUBLE_EQ(DspUtils::RoundToDecimals(2, 1.005000001), 1.01);
  EXPECT_DOUBLE_EQ(DspUtils::RoundToDecimals(0, -2.5), -3);
  EXPECT_DOUBLE_EQ(DspUtils::NegLog2OfRatio(-1, 3), 2); // -log2(1/4)
  double v = 5;
  DspUtils::Clamp(v, 0, 1);
  EXPECT_EQ(v, 1);

  WDL_TypedBuf<double> b = Buf({-3, 0.5, 3});
  DspUtils::ClampSymmetric(b, 1);
  EXPECT_EQ(Vec(b), (V{-1, 0.5, 1}));
  b = Buf({1, 5, 2, 10});
  // The limit is 0.3 * 10 = 3, so 1 and 2 are cleared and 5 stays.
  DspUtils::ZeroBelowFractionOfMax(b, 0.3);
  EXPECT_EQ(Vec(b), (V{0, 5, 0, 10}));
  // 1e-16 is less than half the spacing of doubles above 1, so the second entry is stored as
  // exactly 1 and both get replaced.
  b = Buf({1, 1 + 1e-16, 2});
  DspUtils::ReplaceValue(b, 1, 7);
  EXPECT_EQ(Vec(b), (V{7, 7, 2}));

  // An entry of the wrong sign takes the last acceptable value before it, and a leading one takes
  // the first acceptable value after it: in {-1, 2, -3, 4} both negatives become 2. Zero is
  // acceptable in the negative case, so the 3 after it becomes 0. With no acceptable value at all
  // the entries become 0.
  struct Case
  {
    V in;
    bool positive;
    V out;
  } cases[] = {
    {{-1, 2, -3, 4}, true, {2, 2, 2, 4}},
    {{-1, -2}, true, {0, 0}},
    {{1, -2, 0, 3}, false, {-2, -2, 0, 0}},
    {{}, true, {}},
  };
  for (const Case& c : cases)
  {
    WDL_TypedBuf<double> x = Buf(c.in);
    DspUtils::ForceSign(x, c.positive);
    EXPECT_EQ(Vec(x), c.out);
  }
}

TEST(DspArithmeticTest, Fills)
{
  WDL_TypedBuf<double> b = Buf({1, 2});
  DspUtils::ResizeValuePadded(b, 4, 9);
  EXPECT_EQ(Vec(b), (V{1, 2, 9, 9}));
  DspUtils::FillWithNoise(b, 100, 0.5);
  ASSERT_EQ(b.GetSize(), 100);
  for (double x : Vec(b)) EXPECT_TRUE(x >= 0 && x <= 0.5);
  b = Buf({1, 2, 3, 6});
  // Both ends receive (2 + 3 + 6) / 3 = 11/3, which is not the plain mean of the four samples, 12
  // / 4 = 3.
  DspUtils::SetEndsToMean(b);
  EXPECT_EQ(Vec(b), (V{11.0 / 3, 2, 3, 11.0 / 3}));
  b = Buf({4});
  DspUtils::SetEndsToMean(b); // fewer than two samples: left alone
  EXPECT_EQ(Vec(b), V{4});
  DspUtils::ZeroEnds(b);
  EXPECT_EQ(Vec(b), V{0});
  WDL_TypedBuf<int> ints = Buf<int>({1, 2, 3});
  DspUtils::ZeroFillInts(ints);
  EXPECT_EQ(Vec(ints), (std::vector<int>{0, 0, 0}));
}

// One table over the operations that change a buffer's length or order.
TEST(DspArithmeticTest, LengthAndOrder)
{
  using Op = std::function<void(WDL_TypedBuf<double>&)>;
  // Negative counts differ by operation: AppendZeros shortens the buffer, 5 - 2 = 3 entries, and
  // stops at empty, whereas GrowWithZeros and RepeatEach leave it alone. RepeatEach with 0 empties
  // it, and with 2000000000 the new length of 4000000000 would not fit an int, so nothing changes.
  // The self rows pass one buffer as source and destination, so the source has to survive the
  // resize.
  struct Case
  {
    std::string what;
    V in;
    // TakeCircular's last argument is how many entries to leave out: (3, 1) on five entries starts
    // at index 3 and keeps 5 - 1 = 4. EraseCircular removes the entries that end at the given
    // position, so (2, 2) drops indices 1 and 2. With (0, 2) it drops 4 and 0, and the survivors
    // 1, 2, 3 land at (index - 2) mod 3 = 2, 0, 1, which gives {2, 3, 1}. Negative positions wrap:
    // -12 mod 5 is 3.
    Op op;
    V out;
  } cases[] = {
    {"AppendZeros -2", {1, 2, 3, 4, 5}, [](WDL_TypedBuf<double>& b) { DspUtils::AppendZeros(b, -2); }, {1, 2, 3}},
    {"AppendZeros -9", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::AppendZeros(b, -9); }, {}},
    {"AppendZeros 2", {1}, [](WDL_TypedBuf<double>& b) { DspUtils::AppendZeros(b, 2); }, {1, 0, 0}},
    {"PadWithZeros", {1}, [](WDL_TypedBuf<double>& b) { DspUtils::PadWithZeros(b, 1); }, {1, 0}},
    {"GrowWithZeros 0", {1}, [](WDL_TypedBuf<double>& b) { DspUtils::GrowWithZeros(b, 0); }, {1}},
    {"GrowWithZeros -1", {1}, [](WDL_TypedBuf<double>& b) { DspUtils::GrowWithZeros(b, -1); }, {1}},
    {"PrependZeros", {1}, [](WDL_TypedBuf<double>& b) { DspUtils::PrependZeros(b, 2); }, {0, 0, 1}},
    {"InsertZeros at 1", {1, 2, 3}, [](WDL_TypedBuf<double>& b) { DspUtils::InsertZeros(b, 1, 2); }, {1, 0, 0, 2, 3}},
    {"InsertZeros past", {1, 2, 3}, [](WDL_TypedBuf<double>& b) { DspUtils::InsertZeros(b, 5, 1); }, {0, 0, 0, 0}},
    {"InsertZeros at end", {1}, [](WDL_TypedBuf<double>& b) { DspUtils::InsertZeros(b, 1, 1); }, {1, 0}},
    {"InsertZeros negative", {1}, [](WDL_TypedBuf<double>& b) { DspUtils::InsertZeros(b, -1, 1); }, {1}},
    {"InsertValues", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::InsertValues(b, 1, 2, 7); }, {1, 7, 7, 2}},
    {"InsertValues outside", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::InsertValues(b, 3, 2, 7); }, {1, 2}},
    {"Append self", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::Append(b, b); }, {1, 2, 1, 2}},
    {"Append to empty", {}, [](WDL_TypedBuf<double>& b) { DspUtils::Append(b, Buf({3})); }, {3}},
    {"DropBack", {1, 2, 3}, [](WDL_TypedBuf<double>& b) { DspUtils::DropBack(b, 5); }, {}},
    {"KeepFirstHalf", {1, 2, 3}, [](WDL_TypedBuf<double>& b) { DspUtils::KeepFirstHalf(b); }, {1}},
    {"CopyInto", {0, 0, 0}, [](WDL_TypedBuf<double>& b) { DspUtils::CopyInto(b, 2, Buf({5, 6})); }, {0, 0, 5}},
    {"CopyInto negative", {0}, [](WDL_TypedBuf<double>& b) { DspUtils::CopyInto(b, -1, Buf({5, 6})); }, {0}},
    {"CopyOverlap", {0, 0, 0}, [](WDL_TypedBuf<double>& b) { DspUtils::CopyOverlap(b, Buf({5, 6})); }, {5, 6, 0}},
    {"AppendMirror self", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::AppendMirror(b, b); }, {1, 2, 2, 1}},
    {"Reverse", {1, 2, 3}, [](WDL_TypedBuf<double>& b) { DspUtils::Reverse(b); }, {3, 2, 1}},
    {"Rotate 1", {1, 2, 3}, [](WDL_TypedBuf<double>& b) { DspUtils::Rotate(b, 1); }, {3, 1, 2}},
    {"Rotate -1", {1, 2, 3}, [](WDL_TypedBuf<double>& b) { DspUtils::Rotate(b, -1); }, {2, 3, 1}},
    {"Rotate -7", {1, 2, 3}, [](WDL_TypedBuf<double>& b) { DspUtils::Rotate(b, -7); }, {2, 3, 1}},
    {"Rotate empty", {}, [](WDL_TypedBuf<double>& b) { DspUtils::Rotate(b, 3); }, {}},
    {"TakeCircular", {0, 1, 2, 3, 4}, [](WDL_TypedBuf<double>& b) { DspUtils::TakeCircular(b, 3, 1); }, {3, 4, 0, 1}},
    {"TakeCircular -2", {0, 1, 2, 3, 4}, [](WDL_TypedBuf<double>& b) { DspUtils::TakeCircular(b, -2, 3); }, {3, 4}},
    {"TakeCircular all", {0, 1}, [](WDL_TypedBuf<double>& b) { DspUtils::TakeCircular(b, 0, 2); }, {}},
    {"TakeCircular empty", {}, [](WDL_TypedBuf<double>& b) { DspUtils::TakeCircular(b, 0, 0); }, {}},
    {"EraseCircular 2,2", {0, 1, 2, 3, 4}, [](WDL_TypedBuf<double>& b) { DspUtils::EraseCircular(b, 2, 2); }, {0, 3, 4}},
    {"EraseCircular 0,2", {0, 1, 2, 3, 4}, [](WDL_TypedBuf<double>& b) { DspUtils::EraseCircular(b, 0, 2); }, {2, 3, 1}},
    {"EraseCircular 4,2", {0, 1, 2, 3, 4}, [](WDL_TypedBuf<double>& b) { DspUtils::EraseCircular(b, 4, 2); }, {0, 1, 2}},
    {"EraseCircular -1,2", {0, 1, 2, 3, 4}, [](WDL_TypedBuf<double>& b) { DspUtils::EraseCircular(b, -1, 2); }, {0, 1, 2}},
    // Removing most of the buffer: the landing index a - n + m stays negative, which
    // indexed before the output.
    {"EraseCircular 0,4", {0, 1, 2, 3, 4}, [](WDL_TypedBuf<double>& b) { DspUtils::EraseCircular(b, 0, 4); }, {1}},
    {"EraseCircular -12,3", {0, 1, 2, 3, 4}, [](WDL_TypedBuf<double>& b) { DspUtils::EraseCircular(b, -12, 3); }, {0, 4}},
    {"EraseCircular all", {0, 1}, [](WDL_TypedBuf<double>& b) { DspUtils::EraseCircular(b, 0, 5); }, {}},
    {"RepeatEach", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::RepeatEach(b, 3); }, {1, 1, 1, 2, 2, 2}},
    {"RepeatEach 0", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::RepeatEach(b, 0); }, {}},
    {"RepeatEach -1", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::RepeatEach(b, -1); }, {1, 2}},
    {"RepeatEach huge", {1, 2}, [](WDL_TypedBuf<double>& b) { DspUtils::RepeatEach(b, 2000000000); }, {1, 2}},
  };
  for (const Case& c : cases)
  {
    // The operation works in place, so each row gets its own buffer and the table stays unchanged.
    WDL_TypedBuf<double> b = Buf(c.in);
    c.op(b);
    EXPECT_EQ(Vec(b), c.out) << c.what;
  }
}

TEST(DspArithmeticTest, PermutationsAndLists)
{
  const WDL_TypedBuf<int> idx = Buf<int>({2, 0, 1});
  WDL_TypedBuf<double> b = Buf({10, 20, 30});
  // With true, entry i moves to position idx[i]: 10 goes to 2, 20 to 0 and 30 to 1. With false,
  // below, position i reads from idx[i], which is the inverse arrangement.
  DspUtils::Permute(b, idx, true);
  EXPECT_EQ(Vec(b), (V{20, 30, 10}));
  b = Buf({10, 20, 30});
  DspUtils::Permute(b, idx, false);
  EXPECT_EQ(Vec(b), (V{30, 10, 20}));
  b = Buf({10, 20, 30});
  // Position 0 takes the old entry 1, which is 20. The 7 ends the work there, so the valid index 0
  // after it is not applied either and the other positions keep their values.
  DspUtils::Permute(b, Buf<int>({1, 7, 0}), false); // stops at the index outside
  EXPECT_EQ(Vec(b), (V{20, 20, 30}));
  DspUtils::Permute(b, Buf<int>({0}), true); // counts differ: nothing
  EXPECT_EQ(Vec(b), (V{20, 20, 30}));

  std::vector<std::vector<int>> lists = {{1}, {2, 2}, {3}};
  DspUtils::PermuteLists(lists, idx, true);
  EXPECT_EQ(lists, (std::vector<std::vector<int>>{{2, 2}, {3}, {1}}));

  ChannelBuffers channels(2);
  channels[1] = Buf({5});
  DspUtils::DropFirstChannel(channels);
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(Vec(channels[0]), V{5});
  channels.clear();
  DspUtils::DropFirstChannel(channels);
  EXPECT_TRUE(channels.empty());

  WDL_TypedBuf<ComplexBin> s;
  const ComplexBin bins[] = {{1, 2}, {3, 4}, {5, 6}};
  s.Set(bins, 3);
  // Source and destination are the same buffer, and 3 / 2 truncates to a single kept bin.
  DspUtils::TakeFirstHalfSpectrum(s, s);
  ASSERT_EQ(s.GetSize(), 1);
  EXPECT_EQ(s.Get()[0].im, 2);
}

// The masked sum gives the plain loop's sum bit for bit (the same additions in the same
// order) and its count on either vector path; values exactly at the threshold count, NaN
// never does; the clamped copy is std::clamp's, NaN kept.
TEST(DspArithmeticTest, SumDifferencesAboveAddsInIndexOrder)
{
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // 1027 is 1024 + 3, so the longest run leaves a remainder after any vector width of 4 or 8.
  const int n = 1027;
  std::vector<double> a(n), b(n);
  uint64_t r = 5;
  for (int i = 0; i < n; ++i)
  {
    // A fixed-seed generator that relies on unsigned wrap-around, so every run sees the same data.
    // The top 53 bits divided by 2^53 lie in [0, 1), which puts the values between -150 and 10, on
    // both sides of the threshold.
    r = r * 6364136223846793005ull + 1442695040888963407ull;
    a[size_t(i)] = -150.0 + 160.0 * double(r >> 11) / double(1ull << 53);
    r = r * 6364136223846793005ull + 1442695040888963407ull;
    b[size_t(i)] = -150.0 + 160.0 * double(r >> 11) / double(1ull << 53);
  }
  a[10] = -90.0; // at the threshold: counts
  b[11] = -90.0;
  b[12] = kNaN;
  // This is the last index, so only the full length reaches it, in the remainder; the NaN at index
  // 12 falls in the main part.
  a[1026] = kNaN;
  const bool avx = FftSelectVectorPath(true);
  for (int len : {0, 3, 1024, 1027})
  {
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < len; ++i)
      if (a[size_t(i)] >= -90.0 && b[size_t(i)] >= -90.0)
      {
        // Floating-point addition depends on order, so this loop must keep adding in index order
        // for the exact comparison below to hold.
        sum += b[size_t(i)] - a[size_t(i)];
        ++count;
      }
    for (bool vector : {false, true})
    {
      FftSelectVectorPath(vector);
      // The extra 7.0 past the end shows whether the clamped copy writes beyond len, and keeps the
      // vector non-empty when len is 0.
      std::vector<double> clamped(size_t(len) + 1, 7.0);
      // Starting at -1 exposes a call that never stores its count, even where the right count is
      // 0.
      int c = -1;
      const double s = DspUtils::SumDifferencesAbove(a.data(), b.data(), len, -90.0, &c, clamped.data(), -120.0, 0.0);
      EXPECT_EQ(s, sum) << "length " << len << " vector " << vector;
      EXPECT_EQ(c, count) << "length " << len << " vector " << vector;
      for (int i = 0; i < len; ++i)
      {
        const double e = std::clamp(b[size_t(i)], -120.0, 0.0);
        // NaN is unequal to itself, so a kept NaN needs its own test.
        ASSERT_TRUE(clamped[size_t(i)] == e || (std::isnan(e) && std::isnan(clamped[size_t(i)]))) << i;
      }
      EXPECT_EQ(clamped[size_t(len)], 7.0);
      // The count and the clamped copy are optional, and leaving them out must not change the sum.
      EXPECT_EQ(DspUtils::SumDifferencesAbove(a.data(), b.data(), len, -90.0, nullptr, nullptr, 0.0, 0.0), sum);
    }
  }
  FftSelectVectorPath(avx);
}
