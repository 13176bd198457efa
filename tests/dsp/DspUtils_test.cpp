// Core signal utilities: silence rules, decibel constants, resizes that keep the head,
// polar form, the frequency-axis helpers.
#include "dsp/DspUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Set copies the values, so a buffer can be built from a temporary list and outlive it.
WDL_TypedBuf<double> Buf(const std::vector<double>& v)
{
  WDL_TypedBuf<double> b;
  b.Set(v.data(), int(v.size()));
  return b;
}

std::vector<double> Vec(const WDL_TypedBuf<double>& b) { return std::vector<double>(b.Get(), b.Get() + b.GetSize()); }

WDL_TypedBuf<ComplexBin> Bins(const std::vector<ComplexBin>& v)
{
  WDL_TypedBuf<ComplexBin> s;
  s.Set(v.data(), int(v.size()));
  return s;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(DspUtilsTest, Means)
{
  const double v[] = {1, -2, 3, 6};
  EXPECT_EQ(DspUtils::MeanOfArray(v, 4), 2.0);
  EXPECT_EQ(DspUtils::MeanOfArray(v, 0), 0.0);
  EXPECT_EQ(DspUtils::MeanOfArray(v, -3), 0.0);
  EXPECT_EQ(DspUtils::MeanOfArray(nullptr, 4), 0.0);
  EXPECT_EQ(DspUtils::MeanAbs(Buf({1, -2, 3, -6})), 3.0);
  EXPECT_EQ(DspUtils::MeanAbs(WDL_TypedBuf<double>()), 0.0); // guarded, not 0/0
}

TEST(DspUtilsTest, SilenceTests)
{
  // Silent means no magnitude above 1e-16. The limit itself passes, 1.0000001e-16 fails, and the
  // sign makes no difference.
  struct Case
  {
    std::vector<double> samples;
    bool silent;
  } cases[] = {
    {{}, true},
    {{1e-16, -1e-16, 0}, true},
    {{0, 1.0000001e-16}, false},
    {{-2e-16}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DspUtils::IsSilent(Buf(c.samples)), c.silent) << c.samples.size();

  EXPECT_TRUE(DspUtils::IsSilentSpectrum(WDL_TypedBuf<ComplexBin>()));
  // The two parts are tested separately against 1e-16: this bin's magnitude is about 1.41e-16,
  // over the limit, yet it is silent.
  EXPECT_TRUE(DspUtils::IsSilentSpectrum(Bins({{1e-16, -1e-16}})));
  EXPECT_FALSE(DspUtils::IsSilentSpectrum(Bins({{0, 0}, {0, 2e-16}})));
  EXPECT_FALSE(DspUtils::IsSilentSpectrum(Bins({{-2e-16, 0}})));

  ChannelBuffers channels;
  EXPECT_TRUE(DspUtils::AreChannelsSilent(channels));
  channels.push_back(WDL_TypedBuf<double>());
  channels.push_back(Buf({0, 1e-16}));
  EXPECT_TRUE(DspUtils::AreChannelsSilent(channels));
  channels.push_back(Buf({2e-16}));
  EXPECT_FALSE(DspUtils::AreChannelsSilent(channels));
}

TEST(DspUtilsTest, Decibels)
{
  EXPECT_EQ(DspUtils::ValueToDecibels(1e-15, 1e-15, -120), -120.0); // strictly above eps
  EXPECT_EQ(DspUtils::ValueToDecibels(-1, 1e-15, -120), 0.0);
  // NaN fails the comparison with eps, as it fails every ordered comparison, and so takes the
  // floor value.
  EXPECT_EQ(DspUtils::ValueToDecibels(kNaN, 1e-15, -120), -120.0);
  EXPECT_NEAR(DspUtils::ValueToDecibels(10, 1e-15, -120), 20.0, 1e-12);
  // Exact equality ties the result to the natural logarithm times 20 / ln(10). A base-10 logarithm
  // may round differently in the last bits.
  EXPECT_EQ(DspUtils::ValueToDecibels(0.5, 1e-15, -120), std::log(0.5) * 8.685889638065037);
  // -60 dB there and back through the two ln constants lands just above -60, so twice
  // it still lies above a -120 dB threshold.
  const double level = std::exp(-60.0 * 0.1151292546497);
  EXPECT_NEAR(DspUtils::ValueToDecibels(level, 1e-15, -120), -59.9999999999994, 1e-12);
  EXPECT_GT(2 * DspUtils::ValueToDecibels(level, 1e-15, -120), -120.0);

  WDL_TypedBuf<double> b = Buf({1, 0, -10, 1e-16});
  // Input and output are the same buffer, so a value must be read before it is overwritten. -10
  // gives 20 dB by its magnitude; 0 and 1e-16 are not above eps and take the -200 floor.
  DspUtils::ToDecibels(b, b, 1e-15, -200); // in place
  ASSERT_EQ(b.GetSize(), 4);
  EXPECT_EQ(b[0], 0.0);
  EXPECT_EQ(b[1], -200.0);
  EXPECT_NEAR(b[2], 20.0, 1e-12);
  EXPECT_EQ(b[3], -200.0);
  WDL_TypedBuf<double> out = Buf({5, 5, 5, 5, 5, 5});
  DspUtils::ToDecibels(out, Buf({1}), 1e-15, -120);
  EXPECT_EQ(Vec(out), std::vector<double>({0.0}));
}

TEST(DspUtilsTest, DbPosition)
{
  // The range -120..0 dB maps to 0..1 without clamping: 10 is 20 dB, so (20 + 120) / 120, and
  // 1e-16 is -320 dB, so (-320 + 120) / 120 = -5/3. Values below 1e-16 give 0 directly, so the
  // result jumps at that threshold.
  struct Case
  {
    double x, want;
  } cases[] = {
    {0, 0},
    {1, 1},
    {10, 1 + 20.0 / 120},
    {1e-17, 0},
    {1e-16, -5.0 / 3}, // at the threshold the logarithm is taken: -320 dB
    {-1, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(DspUtils::DbPosition(c.x, -120, 0), c.want, 1e-12) << c.x;
}

TEST(DspUtilsTest, LogAxisPositions)
{
  EXPECT_NEAR(DspUtils::LinearToLogPosition(0, 20, 20000), 0.0, 1e-15);
  EXPECT_NEAR(DspUtils::LinearToLogPosition(1, 20, 20000), 1.0, 1e-15);
  // 2000 Hz is 2/3 of the way from 20 to 20000 on the log axis.
  EXPECT_NEAR(DspUtils::LinearToLogPosition((2000.0 - 20) / 19980, 20, 20000), 2.0 / 3, 1e-12);
  for (double t : {0.0, 0.01, 0.25, 0.5, 0.9, 1.0})
  {
    EXPECT_NEAR(DspUtils::LogToLinearPosition(DspUtils::LinearToLogPosition(t, 20, 20000), 20, 20000), t, 1e-12) << t;
    EXPECT_NEAR(DspUtils::LinearToLogPosition(DspUtils::LogToLinearPosition(t, 21.5, 22050), 21.5, 22050), t, 1e-12) << t;
  }
}

TEST(DspUtilsTest, MixToMono)
{
  WDL_TypedBuf<double> out = Buf({9, 9, 9});
  DspUtils::MixToMono(out, Buf({1, 3}), Buf({3, 5}));
  EXPECT_EQ(Vec(out), std::vector<double>({2, 4}));
  // An empty right channel means the left is passed on at full level, not halved.
  DspUtils::MixToMono(out, Buf({1, 3}), WDL_TypedBuf<double>());
  EXPECT_EQ(Vec(out), std::vector<double>({1, 3}));
  // The left channel sets the output length, so an empty left with a filled right empties out.
  // When both are empty, out is left alone.
  DspUtils::MixToMono(out, WDL_TypedBuf<double>(), Buf({1}));
  EXPECT_TRUE(out.Empty());
  out = Buf({7});
  DspUtils::MixToMono(out, WDL_TypedBuf<double>(), WDL_TypedBuf<double>());
  EXPECT_EQ(Vec(out), std::vector<double>({7}));
  // out aliasing left, and a right channel shorter than left (zeros past its end).
  WDL_TypedBuf<double> left = Buf({2, 4, 6});
  // A right channel that is short but not empty is still averaged: (2 + 2) / 2, (4 + 0) / 2, (6 +
  // 0) / 2.
  DspUtils::MixToMono(left, left, Buf({2, 0}));
  EXPECT_EQ(Vec(left), std::vector<double>({2, 2, 3}));
}

TEST(DspUtilsTest, FillsAndResizesKeepTheHead)
{
  WDL_TypedBuf<double> b = Buf({1, 2, 3});
  DspUtils::ResizeZeroPadded(b, 5);
  EXPECT_EQ(Vec(b), std::vector<double>({1, 2, 3, 0, 0}));
  DspUtils::ResizeZeroPadded(b, 2);
  EXPECT_EQ(Vec(b), std::vector<double>({1, 2}));
  DspUtils::ResizeZeroPadded(b, -1);
  EXPECT_EQ(Vec(b), std::vector<double>({1, 2}));
  // Unlike the zero-padded resize, this overwrites the surviving head too.
  DspUtils::ResizeAndFill(b, 3, 0.5);
  EXPECT_EQ(Vec(b), std::vector<double>({0.5, 0.5, 0.5}));
  DspUtils::ZeroFill(b);
  EXPECT_EQ(Vec(b), std::vector<double>({0, 0, 0}));
  DspUtils::AddConstant(b, 2);
  DspUtils::ScaleBy(b, -1.5);
  EXPECT_EQ(Vec(b), std::vector<double>({-3, -3, -3}));

  // Seven bins halve to 7 / 2 = 3 in integer arithmetic, so bins 0 to 2 stay; growing to 5 then
  // adds zero bins behind them.
  WDL_TypedBuf<ComplexBin> s = Bins({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}});
  DspUtils::KeepFirstHalfSpectrum(s);
  ASSERT_EQ(s.GetSize(), 3);
  EXPECT_EQ(s[2].re, 5);
  DspUtils::ResizeSpectrumZeroPadded(s, 5);
  ASSERT_EQ(s.GetSize(), 5);
  EXPECT_EQ(s[0].im, 2);
  EXPECT_EQ(s[2].im, 6);
  EXPECT_EQ(s[3].re, 0);
  EXPECT_EQ(s[4].im, 0);
  DspUtils::ZeroFillSpectrum(s);
  EXPECT_TRUE(DspUtils::IsSilentSpectrum(s));
  EXPECT_EQ(s.GetSize(), 5);
}

TEST(DspUtilsTest, DropFront)
{
  struct Case
  {
    int n;
    std::vector<double> want;
  } cases[] = {
    {0, {1, 2, 3, 4}}, {-2, {1, 2, 3, 4}}, {1, {2, 3, 4}}, {3, {4}}, {4, {}}, {9, {}},
  };
  for (const Case& c : cases)
  {
    WDL_TypedBuf<double> b = Buf({1, 2, 3, 4});
    DspUtils::DropFront(b, c.n);
    EXPECT_EQ(Vec(b), c.want) << c.n;
  }
}

TEST(DspUtilsTest, PolarForm)
{
  WDL_TypedBuf<ComplexBin> s = Bins({{3, 4}, {-1, 0}, {0, -2}});
  WDL_TypedBuf<double> mag, phase;
  DspUtils::SpectrumToPolar(mag, phase, s);
  ASSERT_EQ(mag.GetSize(), 3);
  ASSERT_EQ(phase.GetSize(), 3);
  EXPECT_EQ(mag[0], 5.0);
  EXPECT_NEAR(phase[1], M_PI, 1e-15);
  EXPECT_NEAR(phase[2], -M_PI / 2, 1e-15);
  WDL_TypedBuf<ComplexBin> back;
  DspUtils::PolarToSpectrum(back, mag, phase);
  ASSERT_EQ(back.GetSize(), 3);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_NEAR(back[i].re, s[i].re, 1e-15);
    EXPECT_NEAR(back[i].im, s[i].im, 1e-15);
  }
  // Mismatched counts leave the spectrum as it was; an empty pair empties it.
  DspUtils::PolarToSpectrum(back, Buf({1, 1, 1, 1}), Buf({0, 0, 0, 0, 0}));
  EXPECT_EQ(back.GetSize(), 3);
  EXPECT_NEAR(back[0].re, 3, 1e-15);
  DspUtils::PolarToSpectrum(back, WDL_TypedBuf<double>(), WDL_TypedBuf<double>());
  EXPECT_TRUE(back.Empty());
}

TEST(DspUtilsTest, MirrorConjugateHalf)
{
  // Bin k holds (k + 1, 10(k + 1)), so no two bins are alike and a copy from the wrong place
  // shows.
  std::vector<ComplexBin> bins;
  for (int i = 0; i < 8; i++) bins.push_back(ComplexBin{double(i + 1), double(10 * (i + 1))});
  WDL_TypedBuf<ComplexBin> s = Bins(bins);
  DspUtils::MirrorConjugateHalf(s);
  for (int k = 0; k < 4; k++) EXPECT_TRUE(s[k].re == bins[k].re && s[k].im == bins[k].im) << k;
  // The middle bin, 4 of 8, is zeroed rather than mirrored, and above it bin 4 + k takes the
  // conjugate of bin 4 - k: bin 5 becomes (4, -40) and bin 7 becomes (2, -20).
  EXPECT_TRUE(s[4].re == 0 && s[4].im == 0);
  for (int k = 1; k < 4; k++) EXPECT_TRUE(s[4 + k].re == bins[4 - k].re && s[4 + k].im == -bins[4 - k].im) << k;

  // Odd count: the last bin is untouched; fewer than 4 bins: nothing changes.
  WDL_TypedBuf<ComplexBin> odd = Bins({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  DspUtils::MirrorConjugateHalf(odd);
  EXPECT_TRUE(odd[2].re == 0 && odd[2].im == 0);
  EXPECT_TRUE(odd[3].re == 2 && odd[3].im == -2);
  EXPECT_TRUE(odd[4].re == 5 && odd[4].im == 5);
  WDL_TypedBuf<ComplexBin> three = Bins({{1, 1}, {2, 2}, {3, 3}});
  DspUtils::MirrorConjugateHalf(three);
  EXPECT_TRUE(three[1].re == 2 && three[2].im == 3);
}

TEST(DspUtilsTest, BinSpacingAndRateScaling)
{
  double hz = -1, top = -1;
  DspUtils::BinSpacing(&hz, &top, 2048, 44100);
  EXPECT_EQ(hz, 21.533203125);
  EXPECT_EQ(top, 22050.0);
  // The top frequency is the spacing times the integer half of the size: 10 / 5 = 2 Hz and 5 / 2 =
  // 2 bins make 4, not the 5 Hz of half the rate.
  DspUtils::BinSpacing(&hz, &top, 5, 10);
  EXPECT_EQ(hz, 2.0);
  EXPECT_EQ(top, 4.0);
  DspUtils::BinSpacing(&hz, &top, 0, 44100); // guarded: no division by a zero size
  EXPECT_EQ(hz, 0.0);
  EXPECT_EQ(top, 0.0);

  // The expected sizes are 2048 times the rate over 44100, with that ratio rounded to a whole
  // number: 66150 gives 1.5, rounded to 2, so 4096; 192000 gives 4.35, rounded to 4, so 8192.
  // 22050 gives 0.5, and the size stays 2048 instead of halving.
  struct Case
  {
    double rate;
    int want;
  } cases[] = {{44100, 2048}, {48000, 2048}, {22050, 2048}, {66150, 4096}, {88200, 4096}, {96000, 4096}, {192000, 8192}};
  for (const Case& c : cases) EXPECT_EQ(DspUtils::ScaleSizeForRate(2048, c.rate), c.want) << c.rate;
}

TEST(DspUtilsTest, WarpToLogAxis)
{
  // in[k] = k: out[i] is the interpolated linear position of log point i.
  const int n = 64;
  std::vector<double> ramp(n);
  for (int i = 0; i < n; i++) ramp[size_t(i)] = i;
  double hz, top;
  DspUtils::BinSpacing(&hz, &top, 2 * n, 44100);
  WDL_TypedBuf<double> out = Buf(std::vector<double>(n, -7.0)); // earlier contents
  DspUtils::WarpToLogAxis(out, Buf(ramp), hz, top);
  ASSERT_EQ(out.GetSize(), n);
  for (int i = 0; i < n; i++)
  {
    // The check repeats the warp's rule: a point is written when both trunc(p) and the entry after
    // it lie in the input. With n = 64, p = 62.4 blends entries 62 and 63, while p = 63.2 would
    // need entry 64.
    const double p = DspUtils::LogToLinearPosition(double(i) / n, hz, top) * n;
    if (std::trunc(p) + 1 < n)
      EXPECT_NEAR(out[i], p, 1e-9) << i;
    else
      EXPECT_EQ(out[i], -7.0) << i; // upper neighbour past the end: left as it was
  }
  EXPECT_NEAR(out[0], 0.0, 1e-12);
  EXPECT_LT(out[n / 2], n / 2); // the log axis spends more points on the low end

  // Axis ends below 1 give positions before the input: index 0 (p = -1.6) is left as it
  // was, index 1 (p = -0.8, truncated to 0) extrapolates, as the rule says.
  WDL_TypedBuf<double> small = Buf({-7, -7, -7, -7});
  DspUtils::WarpToLogAxis(small, Buf({1, 2, 3, 4}), 0.01, 100);
  EXPECT_EQ(small[0], -7.0);
  const double p1 = DspUtils::LogToLinearPosition(0.25, 0.01, 100) * 4;
  // The weights extrapolate: p1 = -0.8 gives 1.8 * 1 - 0.8 * 2 = 0.2. Truncation goes towards
  // zero; rounding down would give index -1, which is before the input.
  EXPECT_NEAR(small[1], (1 - p1) * 1 + p1 * 2, 1e-12);

  // The output grows from one entry to the input's three. Entry 0 sits at -1.6 * 3 / 4 = -1.2,
  // which truncates to -1, so it is not interpolated.
  WDL_TypedBuf<double> grown = Buf({5});
  DspUtils::WarpToLogAxis(grown, Buf({1, 2, 3}), 0.01, 100);
  ASSERT_EQ(grown.GetSize(), 3);
  EXPECT_EQ(grown[0], 5.0); // kept: never written
}

// In two steps (positions once, then the interpolation at them) the warp gives the same
// values bit for bit, the entries it cannot interpolate kept alike.
TEST(DspUtilsTest, WarpAtPositionsIsTheWarpInTwoSteps)
{
  // The sizes 1 and 0 are the limits: one entry has no upper neighbour to blend with, and no
  // entries leave nothing to do.
  struct Case
  {
    int n;
    double axisMin, axisMax;
  } cases[] = {{1024, 21.533203125, 22050.0}, {64, 0.01, 100.0}, {4, 0.01, 100.0}, {1, 1.0, 2.0}, {0, 1.0, 2.0}};
  for (const Case& c : cases)
  {
    std::vector<double> in(size_t(c.n));
    for (int i = 0; i < c.n; ++i) in[size_t(i)] = std::sin(0.1 * i) - 60.0;
    WDL_TypedBuf<double> oneStep = Buf(std::vector<double>(size_t(c.n), -7.0));
    WDL_TypedBuf<double> twoSteps = oneStep, positions;
    DspUtils::WarpToLogAxis(oneStep, Buf(in), c.axisMin, c.axisMax);
    // The positions depend on the count and the axis, not on the input values, so one set serves
    // many inputs of that size.
    DspUtils::LogAxisPositions(positions, c.n, c.axisMin, c.axisMax);
    DspUtils::WarpAtPositions(twoSteps, Buf(in), positions);
    EXPECT_EQ(Vec(twoSteps), Vec(oneStep)) << c.n;
  }
}

TEST(DspUtilsTest, DecimateMaxima)
{
  // The output size is the input size times the factor, truncated, and an output is the largest
  // value of its group: 8 * 0.25 = 2 groups of four give 5 and 9. Three values at 0.25 make 0.75,
  // so none. The maximum starts from the -200 passed in, so a group of -300s gives -200.
  struct Case
  {
    std::vector<double> in;
    double factor;
    std::vector<double> want;
  } cases[] = {
    {{1, 5, 2, 3, 9, 0, 0, 0}, 0.25, {5, 9}},
    {{-300, -300, -300, -300}, 0.25, {-200}},
    {{1, 2, 3}, 0.25, {}},
    {{1, 7, 3}, 1.0, {1, 7, 3}},
    {{4, 1, 8, 2, 6, 3}, 0.5, {4, 8, 6}},
    {{1, 2, 3, 4}, 0.0, {}},
  };
  for (const Case& c : cases)
  {
    WDL_TypedBuf<double> out = Buf({42});
    DspUtils::DecimateMaxima(out, Buf(c.in), c.factor, -200);
    EXPECT_EQ(Vec(out), c.want) << c.in.size() << " by " << c.factor;
  }
  WDL_TypedBuf<double> out = Buf({42});
  DspUtils::DecimateMaxima(out, WDL_TypedBuf<double>(), 0.25, -200);
  EXPECT_EQ(Vec(out), std::vector<double>({42})); // empty input: out unchanged
}

TEST(DspUtilsTest, FileNamePart)
{
  EXPECT_STREQ(DspUtils::FileNamePart("/a/b/manual.pdf"), "manual.pdf");
  EXPECT_STREQ(DspUtils::FileNamePart("manual.pdf"), "manual.pdf");
  EXPECT_STREQ(DspUtils::FileNamePart("/a/b/"), "");
  const char* path = "dir/file";
  EXPECT_EQ(DspUtils::FileNamePart(path), path + 4); // a pointer into the same text
  // Null gives an empty string, so the result can be used as text without a check.
  EXPECT_STREQ(DspUtils::FileNamePart(nullptr), "");
}
