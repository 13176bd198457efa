// The split-radix FFT against a long-double reference, its slot order and its tables.
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
typedef std::complex<long double> CL;
const long double kPiL = 3.141592653589793238462643383279502884L;

// Natural-order DFT with sign -1 (forward) or +1 (inverse), no scaling, in long double.
// Radix-2 recursion with every twiddle from cosl/sinl, so it is O(n log n) and accurate to
// far below double precision; checked against the plain O(n^2) sum for small sizes.
void ReferenceFft(std::vector<CL>& x, int sign)
{
  // The recursion halves n down to 1, where the DFT is the value itself. n has to be a power of
  // two: an odd length above 1 would lose its last element in the split below.
  const size_t n = x.size();
  if (n < 2) return;
  // The halves are copies, because the butterflies further down overwrite x while they still need
  // the old values.
  std::vector<CL> even(n / 2), odd(n / 2);
  for (size_t i = 0; i < n / 2; i++)
  {
    even[i] = x[2 * i];
    odd[i] = x[2 * i + 1];
  }
  ReferenceFft(even, sign);
  ReferenceFft(odd, sign);
  for (size_t k = 0; k < n / 2; k++)
  {
    // One butterfly gives two outputs, as bins k and k + n/2 differ only in the sign of the odd
    // part. With n = 4, k = 1 and sign -1 the angle is -pi/2, so x[1] = even[1] - i odd[1] and
    // x[3] = even[1] + i odd[1].
    const long double a = sign * 2.0L * kPiL * (long double)k / (long double)n;
    const CL t = CL(cosl(a), sinl(a)) * odd[k];
    x[k] = even[k] + t;
    x[k + n / 2] = even[k] - t;
  }
}

std::vector<CL> DirectDft(const std::vector<CL>& x, int sign)
{
  const size_t n = x.size();
  std::vector<CL> out(n);
  for (size_t k = 0; k < n; k++)
  {
    CL sum = 0;
    for (size_t m = 0; m < n; m++)
    {
      // Whole turns do not change the factor, so k * m is reduced modulo n first and the angle
      // stays below one turn, where cosl and sinl lose least. For n = 8, k = 3, m = 5 the product
      // 15 becomes 7.
      const long double a = sign * 2.0L * kPiL * (long double)((k * m) % n) / (long double)n;
      sum += x[m] * CL(cosl(a), sinl(a));
    }
    out[k] = sum;
  }
  return out;
}

std::vector<ComplexBin> RandomBins(unsigned n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<ComplexBin> x(n);
  // Braces evaluate left to right, so re is drawn before im and a given seed yields the same bins
  // on each run of the same build.
  for (ComplexBin& b : x) b = ComplexBin{u(rng), u(rng)};
  return x;
}

std::vector<CL> ToLong(const std::vector<ComplexBin>& x)
{
  std::vector<CL> out(x.size());
  for (size_t i = 0; i < x.size(); i++) out[i] = CL(x[i].re, x[i].im);
  return out;
}

// Worst error allowed for unit-sized random input: a few ulps per stage, relative to the
// output's size sqrt(n).
double Tolerance(unsigned n) { return 4e-16 * std::log2(double(n)) * std::sqrt(double(n)) + 1e-15; }

std::vector<unsigned> AllSizes()
{
  std::vector<unsigned> sizes;
  // Doubling keeps the sizes to powers of two times the smallest one, which the halving in
  // ReferenceFft relies on.
  for (unsigned n = kFftMinSize; n <= kFftMaxSize; n *= 2) sizes.push_back(n);
  return sizes;
}

class FftTest : public ::testing::Test
{
protected:
  // Runs once before the first test of this suite, so its tests can read the slot and twiddle
  // tables directly.
  static void SetUpTestSuite() { FftPrepareTables(); }
};
} // namespace

TEST_F(FftTest, ReferenceAgreesWithDirectSum)
{
  for (unsigned n : {2u, 8u, 64u, 512u})
  {
    const std::vector<CL> x = ToLong(RandomBins(n, n));
    for (int sign : {-1, 1})
    {
      // ReferenceFft works in place, so it gets a copy and x stays intact for the direct sum.
      std::vector<CL> fast = x;
      ReferenceFft(fast, sign);
      const std::vector<CL> slow = DirectDft(x, sign);
      for (unsigned k = 0; k < n; k++) ASSERT_LT(std::abs(fast[k] - slow[k]), 1e-15L) << n << " " << k;
    }
  }
}

TEST_F(FftTest, SlotRowsOfSmallSizes)
{
  // Position k in a row holds the slot where bin k ends up: for n = 8, bin 1 is found in element
  // 6.
  const std::vector<std::vector<int>> rows = {
    {0, 1},
    {0, 3, 1, 2},
    {0, 6, 3, 5, 1, 7, 2, 4},
    {0, 12, 6, 11, 3, 15, 5, 9, 1, 13, 7, 10, 2, 14, 4, 8},
  };
  for (const std::vector<int>& row : rows)
  {
    const unsigned n = unsigned(row.size());
    for (unsigned k = 0; k < n; k++) EXPECT_EQ(FftBinSlot(n, k), row[k]) << "n " << n << " k " << k;
    EXPECT_EQ(std::memcmp(FftSlotRow(int(n)), row.data(), n * sizeof(int)), 0);
  }
  EXPECT_EQ(FftBinSlot(8, 1), 6);
  EXPECT_EQ(FftBinSlot(16, 1), 12);
}

TEST_F(FftTest, EverySlotRowIsAPermutation)
{
  for (unsigned n : AllSizes())
  {
    const int* row = FftSlotRow(int(n));
    ASSERT_NE(row, nullptr);
    // Rows lie one after another by size, so the row for n starts after 2 + 4 + ... + n/2 = n - 2
    // entries. For n = 8 that is 6.
    EXPECT_EQ(row, FftSlotTable + (n - 2));
    EXPECT_EQ(row[0], 0);
    std::vector<char> seen(n, 0);
    for (unsigned k = 0; k < n; k++)
    {
      // These are ASSERTs because the value indexes seen next, and a bad one must end the test
      // first. n values in 0 .. n-1 without a repeat fill every slot, which makes the row a
      // permutation.
      ASSERT_GE(row[k], 0);
      ASSERT_LT(row[k], int(n));
      ASSERT_FALSE(seen[size_t(row[k])]) << "n " << n << " slot " << row[k] << " used twice";
      seen[size_t(row[k])] = 1;
    }
  }
}

TEST_F(FftTest, SizeFourExamples)
{
  ComplexBin impulse[4] = {{1, 0}, {0, 0}, {0, 0}, {0, 0}};
  SplitRadixFft(impulse, 4, 0);
  for (const ComplexBin& b : impulse)
  {
    EXPECT_EQ(b.re, 1.0);
    EXPECT_EQ(b.im, 0.0);
  }
  // An impulse at sample 1 gives bin k = (-i)^k, that is 1, -i, -1, i for bins 0 to 3. Unlike the
  // impulse at 0, whose bins are all equal, it shows the slot order.
  ComplexBin shifted[4] = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
  SplitRadixFft(shifted, 4, 0);
  const ComplexBin want[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}; // slot order: bins 0, 2, 3, 1
  for (int i = 0; i < 4; i++)
  {
    EXPECT_EQ(shifted[i].re, want[i].re) << i;
    EXPECT_EQ(shifted[i].im, want[i].im) << i;
  }
}

// Forward and inverse against the reference, and the round trip, for every size, on
// the vector path (when the processor has one) and on the portable path.
class FftPathTest : public ::testing::TestWithParam<bool>
{
protected:
  // The value returned here is handed back in TearDown, so the path chosen for one case does not
  // carry over into later tests.
  void SetUp() override { mWas = FftSelectVectorPath(GetParam()); }
  void TearDown() override { FftSelectVectorPath(mWas); }
  bool mWas = false;
};

INSTANTIATE_TEST_SUITE_P(Paths, FftPathTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Vector" : "Portable"; });

TEST_P(FftPathTest, EverySizeMatchesTheReference)
{
  for (unsigned n : AllSizes())
  {
    const std::vector<ComplexBin> input = RandomBins(n, 1000 + n);
    const std::vector<CL> longInput = ToLong(input);
    // For n = 1024 this is 4e-16 * 10 * 32 + 1e-15, about 1.3e-13.
    const double tol = Tolerance(n);

    std::vector<CL> want = longInput;
    ReferenceFft(want, -1);
    std::vector<ComplexBin> x = input;
    SplitRadixFft(x.data(), n, 0);
    double worst = 0;
    for (unsigned k = 0; k < n; k++)
    {
      const ComplexBin got = x[size_t(FftBinSlot(n, k))];
      worst = std::max(worst, double(std::abs(CL(got.re, got.im) - want[k])));
    }
    EXPECT_LT(worst, tol) << "forward n " << n;

    // Inverse: natural bins placed at their slots.
    std::vector<CL> wantInverse = longInput;
    ReferenceFft(wantInverse, +1);
    std::vector<ComplexBin> y(n);
    // The inverse takes its bins in slot order and returns samples in natural order, so only its
    // input goes through FftBinSlot.
    for (unsigned k = 0; k < n; k++) y[size_t(FftBinSlot(n, k))] = input[k];
    SplitRadixFft(y.data(), n, 1);
    worst = 0;
    for (unsigned m = 0; m < n; m++) worst = std::max(worst, double(std::abs(CL(y[m].re, y[m].im) - wantInverse[m])));
    EXPECT_LT(worst, tol) << "inverse n " << n;

    // Round trip: n times the input.
    SplitRadixFft(x.data(), n, 1);
    worst = 0;
    for (unsigned m = 0; m < n; m++)
    {
      // x still held the forward result in slot order, which is what the inverse expects, so no
      // reordering came between. Neither direction scales, hence the division by n.
      worst = std::max(worst, std::fabs(x[m].re / n - input[m].re));
      worst = std::max(worst, std::fabs(x[m].im / n - input[m].im));
    }
    // After the division the values are of unit size again, so the bound has no sqrt(n) factor:
    // about 4.1e-15 for n = 1024.
    EXPECT_LT(worst, 4e-16 * std::log2(double(n)) + 1e-16) << "round trip n " << n;
  }
}

TEST_F(FftTest, UnsupportedSizesChangeNothing)
{
  for (unsigned n : {0u, 1u, 3u, 6u, 3000u, 65536u})
  {
    // One element more than n, so that n = 0 still passes a real pointer and leaves something to
    // compare.
    std::vector<ComplexBin> x = RandomBins(n + 1, n);
    const std::vector<ComplexBin> before = x;
    SplitRadixFft(x.data(), n, 0);
    SplitRadixFft(x.data(), n, 1);
    RealSplitRadixFft(x.data(), n, 0);
    EXPECT_EQ(std::memcmp(x.data(), before.data(), x.size() * sizeof(ComplexBin)), 0) << n;
    EXPECT_EQ(FftBinSlot(n, 0), -1) << n;
    EXPECT_EQ(FftSlotRow(int(n)), nullptr) << n;
  }
  EXPECT_EQ(FftBinSlot(8, 8), -1); // a bin past the row
  EXPECT_EQ(FftSlotRow(-8), nullptr);
  SplitRadixFft(nullptr, 8, 0); // nothing to do, no crash
}

TEST_F(FftTest, TwiddleTablesHoldTheirAngles)
{
  for (int t = 0; t < kFftTwiddleTableCount; t++)
  {
    const int c = FftTwiddleTableEntries[t];
    const bool doubled = t < 6;
    // A table of c entries cuts its range into c + 1 steps and leaves out both ends, so entry k
    // sits at (k + 1) * step. The first six tables span a quarter turn, the others an eighth.
    const long double step = (kPiL / 4) / (c + 1) * (doubled ? 2 : 1);
    for (int k = 0; k < c; k++)
    {
      const ComplexBin w = FftTwiddleTables[t][k];
      EXPECT_NEAR(w.re, double(cosl((k + 1) * step)), 2e-16) << t << " " << k;
      EXPECT_NEAR(w.im, double(sinl((k + 1) * step)), 2e-16) << t << " " << k;
      // Where the step halves from one table to the next, odd entries fall on angles the previous
      // table has: entry 3 is at 4 steps, which is 2 of the larger steps, entry 1 there. The match
      // must be exact, not just near.
      if (t > 0 && (k & 1))
      {
        const ComplexBin p = FftTwiddleTables[t - 1][k >> 1];
        EXPECT_TRUE(w.re == p.re && w.im == p.im) << "odd entries copy the previous table";
      }
    }
  }
}

TEST_F(FftTest, PreparingAgainChangesNothing)
{
  std::vector<int> slots(FftSlotTable, FftSlotTable + kFftSlotTableSize);
  std::vector<ComplexBin> last(FftTwiddleTables[11], FftTwiddleTables[11] + 4095);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; i++) threads.emplace_back([] { FftPrepareTables(); });
  // All threads are joined before the tables are compared, so no read overlaps a running
  // preparation.
  for (std::thread& t : threads) t.join();
  FftPrepareTables();
  EXPECT_EQ(std::memcmp(slots.data(), FftSlotTable, slots.size() * sizeof(int)), 0);
  EXPECT_EQ(std::memcmp(last.data(), FftTwiddleTables[11], last.size() * sizeof(ComplexBin)), 0);
}

// n real samples packed as n/2 complex values: twice the real DFT, bins 0 and n/2 in
// element 0, bins 1 .. n/2-1 at the slots of size n/2; the inverse of the forward is 2n x.
TEST_P(FftPathTest, RealTransformEverySize)
{
  for (unsigned n : AllSizes())
  {
    const unsigned h = n / 2;
    std::mt19937 rng(n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> samples(n);
    for (double& s : samples) s = u(rng);
    std::vector<CL> want(n);
    for (unsigned m = 0; m < n; m++) want[m] = CL(samples[m], 0);
    ReferenceFft(want, -1);

    std::vector<ComplexBin> x(h);
    for (unsigned m = 0; m < h; m++) x[m] = ComplexBin{samples[2 * m], samples[2 * m + 1]};
    RealSplitRadixFft(x.data(), n, 0);
    // The real transform returns twice the DFT, so its error bound doubles too.
    const double tol = 2 * Tolerance(n);
    // For real samples bins 0 and n/2 have no imaginary part, so both fit into one complex
    // element. Bins above n/2 are conjugates of the lower ones and need no storage.
    EXPECT_NEAR(x[0].re, double(2 * want[0].real()), tol) << n;
    EXPECT_NEAR(x[0].im, double(2 * want[h].real()), tol) << n;
    double worst = 0;
    for (unsigned k = 1; k < h; k++)
    {
      const ComplexBin got = x[size_t(FftBinSlot(h, k))];
      worst = std::max(worst, double(std::abs(CL(got.re, got.im) - 2.0L * want[k])));
    }
    EXPECT_LT(worst, tol) << "real forward n " << n;

    RealSplitRadixFft(x.data(), n, 1);
    worst = 0;
    for (unsigned m = 0; m < h; m++)
    {
      worst = std::max(worst, std::fabs(x[m].re / (2.0 * n) - samples[2 * m]));
      worst = std::max(worst, std::fabs(x[m].im / (2.0 * n) - samples[2 * m + 1]));
    }
    EXPECT_LT(worst, 1e-15 * std::log2(double(n)) + 1e-16) << "real round trip n " << n;
  }
}

// Both paths give the same numbers, complex and real (the real split of the sizes with
// a quadrant table and of those with an octant one).
TEST_F(FftTest, VectorAndPortablePathsAgree)
{
  for (unsigned n : {32u, 64u, 512u, 1024u, 2048u, 32768u})
  {
    // Bit 0 of form picks the direction and forms 2 and 3 are the real transform, so form 3 is the
    // real inverse.
    for (int form : {0, 1, 2, 3})
    {
      const int inverse = form & 1;
      const bool real = form >= 2;
      void (*transform)(ComplexBin*, unsigned, int) = real ? RealSplitRadixFft : SplitRadixFft;
      // Both buffers have n elements although the real forms pack their samples into n/2. The
      // comparison covers the rest as well.
      std::vector<ComplexBin> a = RandomBins(n, n + 5);
      std::vector<ComplexBin> b = a;
      const bool was = FftSelectVectorPath(true);
      transform(a.data(), n, inverse);
      FftSelectVectorPath(false);
      transform(b.data(), n, inverse);
      FftSelectVectorPath(was);
      double worst = 0;
      for (unsigned i = 0; i < n; i++)
        worst = std::max({worst, std::fabs(a[i].re - b[i].re), std::fabs(a[i].im - b[i].im)});
      // Exact equality, so both paths have to round alike; a change in the order of operations on
      // one of them can fail here.
      EXPECT_EQ(worst, 0.0) << n << " form " << form;
    }
  }
}

TEST_F(FftTest, ComplexMultiplyLoops)
{
  const ComplexBin a[2] = {{1, 2}, {3, -1}};
  const ComplexBin b[2] = {{0.5, -2}, {-1, 4}};
  // Worked by hand: (1 + 2i)(0.5 - 2i) = 0.5 - 2i + i + 4 = 4.5 - i. All values are exact in
  // binary, which allows EXPECT_EQ.
  const ComplexBin product[2] = {{4.5, -1}, {1, 13}};
  // Starting from 1 + i rather than zero tells adding from overwriting.
  ComplexBin out[2] = {{1, 1}, {1, 1}};
  FftComplexMultiplyAdd(out, a, b, 2);
  for (int i = 0; i < 2; i++)
  {
    EXPECT_EQ(out[i].re, product[i].re + 1);
    EXPECT_EQ(out[i].im, product[i].im + 1);
  }
  // out still holds the sums from the call above, so a version that accumulated would fail the
  // checks below.
  FftComplexMultiply(out, a, b, 2);
  ComplexBin inPlace[2] = {a[0], a[1]};
  FftComplexMultiply(inPlace, b, 2);
  for (int i = 0; i < 2; i++)
  {
    EXPECT_EQ(out[i].re, product[i].re);
    EXPECT_EQ(out[i].im, product[i].im);
    EXPECT_EQ(inPlace[i].re, product[i].re);
    EXPECT_EQ(inPlace[i].im, product[i].im);
  }
  // Odd counts and counts below 2 are refused.
  ComplexBin untouched[3] = {{1, 2}, {3, 4}, {5, 6}};
  // If this call were carried out, element 0 would become (1 + 2i)^2 = -3 + 4i, which the checks
  // on it would catch.
  FftComplexMultiply(untouched, untouched, 3);
  FftComplexMultiply(untouched, a, b, 1);
  FftComplexMultiplyAdd(untouched, a, b, 0);
  EXPECT_EQ(untouched[0].re, 1);
  EXPECT_EQ(untouched[0].im, 2);
  EXPECT_EQ(untouched[2].im, 6);
}
