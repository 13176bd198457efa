// The gain analyser driven hop by hop with hand-made spectra: the gain it derives, the
// smoothing over hops, the reference path, read mode and the rebuilt spectra.
#include "plugin/VorandelFftObj.h"

#include "dsp/DspUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
constexpr int kFrame = 2048;
constexpr int kBins = kFrame / 2;

double Db(double amp)
{
  return DspUtils::ValueToDecibels(amp, 1e-15, -120.0);
}

double Clamp12(double x)
{
  return x < -12.0 ? -12.0 : (x > 12.0 ? 12.0 : x);
}

// Phases that repeat per test but differ per bin.
double PhaseOf(int bin, uint32_t seed)
{
  uint32_t h = uint32_t(bin) * 2654435761u + seed * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (double(h % 100000u) / 100000.0 - 0.5) * 6.0;
}

// A full spectrum of kFrame bins whose first half has magnitude amp everywhere.
WDL_TypedBuf<ComplexBin> FlatSpectrum(double amp, uint32_t seed)
{
  WDL_TypedBuf<ComplexBin> s;
  s.Resize(kFrame);
  for (int k = 0; k < kFrame; ++k)
  {
    const double p = PhaseOf(k, seed);
    s[k] = {amp * std::cos(p), amp * std::sin(p)};
  }
  return s;
}

// Feeds one hop to the analyser the way the engine does: windowed frames (the side-chain's
// pending input decides silence), then the spectra.
class Hop
{
public:
  explicit Hop(VorandelFftObj& obj) : mObj(obj) {}

  // The main spectra as the analyser left them.
  std::vector<WDL_TypedBuf<ComplexBin>> main;

  void Run(const std::vector<WDL_TypedBuf<ComplexBin>>& mainIn, const SpectrumCopies* sc,
           const ChannelBuffers* scPending)
  {
    main = mainIn;
    SpectrumRefs refs;
    for (auto& s : main) refs.push_back(&s);
    ChannelBufferRefs frames;
    ChannelBuffers pending;
    if (scPending) pending = *scPending;
    mObj.OnWindowedFrames(&frames, scPending ? &pending : nullptr);
    SpectrumCopies copies;
    if (sc) copies = *sc;
    mObj.OnSpectra(&refs, sc ? &copies : nullptr);
  }

  // Stereo main of flat magnitude mainAmp against a stereo side-chain of scAmp.
  void Flat(double mainAmp, double scAmp)
  {
    const ChannelBuffers live = LivePending();
    SpectrumCopies sc = {FlatSpectrum(scAmp, 7), FlatSpectrum(scAmp, 8)};
    Run({FlatSpectrum(mainAmp, 1), FlatSpectrum(mainAmp, 2)}, &sc, &live);
  }

  static ChannelBuffers LivePending()
  {
    ChannelBuffers b(2);
    for (auto& x : b)
    {
      x.Resize(kFrame);
      for (int i = 0; i < kFrame; ++i) x[i] = 0.25 * std::sin(0.01 * i);
    }
    return b;
  }

  static ChannelBuffers SilentPending()
  {
    ChannelBuffers b(2);
    for (auto& x : b)
    {
      x.Resize(kFrame);
      for (int i = 0; i < kFrame; ++i) x[i] = (i % 2 ? 1e-16 : -1e-16);
    }
    return b;
  }

private:
  VorandelFftObj& mObj;
};

double Magnitude(const ComplexBin& b)
{
  return std::sqrt(b.re * b.re + b.im * b.im);
}

TEST(LevellingAnalyser, FirstHopBringsTheMainToTheSideChainLevel)
{
  VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
  Hop hop(obj);
  const std::vector<WDL_TypedBuf<ComplexBin>> in = {FlatSpectrum(1e-3, 1), FlatSpectrum(2e-3, 2)};
  const ChannelBuffers live = Hop::LivePending();
  SpectrumCopies sc = {FlatSpectrum(0.5e-3, 7), FlatSpectrum(1e-3, 8)};
  hop.Run(in, &sc, &live);

  // The mono mixes are 1.5e-3 and 0.75e-3: the first hop takes the difference at once.
  const double expected = Db(0.75e-3) - Db(1.5e-3);
  EXPECT_NEAR(obj.GetGain(), expected, 1e-12);
  EXPECT_NEAR(obj.GetGain(), -6.020599913279624, 1e-9);

  const double factor = std::exp(obj.GetGain() * 0.1151292546497);
  for (int ch = 0; ch < 2; ++ch)
  {
    const auto& s = hop.main[ch];
    ASSERT_EQ(s.GetSize(), kFrame);
    for (int k = 0; k < kBins; ++k)
    {
      ASSERT_NEAR(Magnitude(s[k]), Magnitude(in[ch][k]) * factor, 1e-15) << ch << ":" << k;
      if (k > 0)
      { // phases kept
        ASSERT_NEAR(std::atan2(s[k].im, s[k].re), std::atan2(in[ch][k].im, in[ch][k].re), 1e-9);
      }
    }
    // Nyquist discarded, upper half the conjugate mirror of the lower.
    EXPECT_EQ(s[kBins].re, 0.0);
    EXPECT_EQ(s[kBins].im, 0.0);
    for (int k = 1; k < kBins; ++k)
    {
      ASSERT_EQ(s[kBins + k].re, s[kBins - k].re);
      ASSERT_EQ(s[kBins + k].im, -s[kBins - k].im);
    }
  }
}

TEST(LevellingAnalyser, TargetIsLimitedAndCountsOnlyBinsAboveThresholdInBoth)
{
  struct Case
  {
    double mainAmp, scAmp, thresholdDb, expectedDb;
  };
  const Case cases[] = {
    {1e-3, 1e-2, -120.0, 12.0},                 // +20 dB limited
    {1e-3, 1e-4, -120.0, -12.0},                // -20 dB limited
    {1e-3, 2e-3, -120.0, Db(2e-3) - Db(1e-3)},  // +6.02
    {1e-3, 0.5e-3, -65.0, 0.0},                 // the side-chain (-66 dB) is below -65: nothing counts
    {1e-3, 0.5e-3, -66.5, Db(0.5e-3) - Db(1e-3)},
    // -200 dB, below the floor: the floor replaces only what is at or below 1e-15, it
    // does not clamp, so these bins do not reach -120.
    {1e-10, 1e-3, -120.0, 0.0},
    // +6 dB: the side-chain's display range (up to 0 dB) applies only after the mean.
    {1.0, 2.0, -120.0, Db(2.0) - Db(1.0)},
  };
  for (const Case& c : cases)
  {
    VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
    obj.SetThreshold(c.thresholdDb);
    Hop hop(obj);
    hop.Flat(c.mainAmp, c.scAmp);
    EXPECT_NEAR(obj.GetGain(), c.expectedDb, 1e-12) << c.mainAmp << " " << c.scAmp << " " << c.thresholdDb;
  }
}

// A bin counts by its smoothed levels: the side-chain falls from -45 to -75 dB, below the
// -60 dB threshold, but its smoothed level (-51 dB) still counts in the second hop.
TEST(LevellingAnalyser, BinsCountByTheirSmoothedLevels)
{
  VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
  obj.SetThreshold(-60.0);
  obj.SetSmooth(0.0); // c = 0.9
  Hop hop(obj);
  const double mainAmp = 1e-2, loud = std::pow(10.0, -45.0 / 20), quiet = std::pow(10.0, -75.0 / 20);
  hop.Flat(mainAmp, loud);
  const double first = Db(loud) - Db(mainAmp);
  EXPECT_NEAR(obj.GetGain(), first, 1e-9);
  hop.Flat(mainAmp, quiet);
  const double target = 0.2 * Db(quiet) + 0.8 * Db(loud) - Db(mainAmp);
  EXPECT_NEAR(obj.GetGain(), 0.1 * target + 0.9 * first, 1e-9);
}

TEST(LevellingAnalyser, SilentOrMissingSideChainUsesTheReferenceAfreshEveryHop)
{
  // Main at -70 dB per bin against the -60 dB reference raised by "ScGain".
  struct Case
  {
    bool nullSideChain;
    double scGainDb;
    double expectedDb;
  };
  const Case cases[] = {
    {true, 0.0, -60.0 - Db(std::pow(10.0, -3.5))},
    {false, 0.0, -60.0 - Db(std::pow(10.0, -3.5))},
    {true, -6.0, Db(0.001 * std::exp(-6.0 * 0.1151292546497)) - Db(std::pow(10.0, -3.5))},
    {false, 6.0, 12.0}, // +16 dB limited
  };
  for (const Case& c : cases)
  {
    VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
    obj.SetScGain(c.scGainDb);
    Hop hop(obj);
    const double mainAmp = std::pow(10.0, -3.5);
    const ChannelBuffers silent = Hop::SilentPending();
    SpectrumCopies sc = {FlatSpectrum(0.0, 7), FlatSpectrum(0.0, 8)};
    for (int i = 0; i < 3; ++i)
    {
      hop.Run({FlatSpectrum(mainAmp, 1), FlatSpectrum(mainAmp, 2)}, c.nullSideChain ? nullptr : &sc,
              c.nullSideChain ? nullptr : &silent);
      EXPECT_TRUE(obj.SideChainSilent());
      // The same reference in every hop: it never compounds.
      EXPECT_DOUBLE_EQ(obj.ReferenceAmp(), 0.001 * std::exp(c.scGainDb * 0.1151292546497));
      EXPECT_NEAR(obj.GetGain(), c.expectedDb, 1e-9) << c.nullSideChain << " " << c.scGainDb << " hop " << i;
    }
  }
}

TEST(LevellingAnalyser, ReferencePathIgnoresSilentMainBinsEvenAtTheLowestThreshold)
{
  // Every other bin silent (-200 dB, never counted), the rest at -80 dB; "ScGain" -10
  // puts the reference at -70 dB, so the mean over the counted bins is +10 dB.
  std::vector<WDL_TypedBuf<ComplexBin>> in = {FlatSpectrum(1e-4, 1), FlatSpectrum(1e-4, 2)};
  for (auto& s : in)
    for (int k = 0; k < kBins; k += 2) s[k] = {0.0, 0.0};
  VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
  obj.SetScGain(-10.0);
  Hop hop(obj);
  hop.Run(in, nullptr, nullptr);
  EXPECT_NEAR(obj.GetGain(), Db(0.001 * std::exp(-10.0 * 0.1151292546497)) - Db(1e-4), 1e-9);
  // Silent bins stay silent after the gain.
  EXPECT_EQ(hop.main[0][0].re, 0.0);
  EXPECT_EQ(hop.main[0][2].im, 0.0);
}

TEST(LevellingAnalyser, SideChainSilenceTestLooksAtEverySample)
{
  VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
  Hop hop(obj);
  ChannelBuffers pending = Hop::SilentPending();
  SpectrumCopies sc = {FlatSpectrum(0.0, 7), FlatSpectrum(0.0, 8)};
  hop.Run({FlatSpectrum(1e-3, 1), FlatSpectrum(1e-3, 2)}, &sc, &pending);
  EXPECT_TRUE(obj.SideChainSilent());
  pending[1][kFrame - 1] = 2e-16;
  hop.Run({FlatSpectrum(1e-3, 1), FlatSpectrum(1e-3, 2)}, &sc, &pending);
  EXPECT_FALSE(obj.SideChainSilent());
  EXPECT_EQ(obj.ReferenceAmp(), 0.0);
}

// g_k = (1 - c) t_k + c g_(k-1), with t_k the limited mean of the smoothed spectra.
TEST(LevellingAnalyser, GainFollowsTheOnePoleSmootherOverHops)
{
  const double coefficients[][2] = {{0.0, 0.9}, {50.0, 0.9825303638884204}, {100.0, 0.99}};
  // Side-chain level relative to the main per hop, in dB.
  const double steps[] = {-6, -6, 3, 3, 3, 3, -20, -20, -20, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9};
  for (const auto& sc : coefficients)
  {
    EXPECT_NEAR(VorandelFftObj::SmoothCoefficient(sc[0]), sc[1], 1e-15);
    VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
    obj.SetSmooth(sc[0]);
    Hop hop(obj);
    const double mainAmp = 1e-3;
    double histogramDiff = 0.0, g = 0.0;
    for (size_t k = 0; k < sizeof(steps) / sizeof(steps[0]); ++k)
    {
      const double scAmp = mainAmp * std::exp(steps[k] * 0.1151292546497);
      const double d = Db(scAmp) - Db(mainAmp);
      histogramDiff = k == 0 ? d : 0.2 * d + 0.8 * histogramDiff;
      const double t = Clamp12(histogramDiff);
      g = k == 0 ? t : (1.0 - sc[1]) * t + sc[1] * g;
      hop.Flat(mainAmp, scAmp);
      ASSERT_NEAR(obj.GetGain(), g, 1e-9) << "Smooth " << sc[0] << " hop " << k;
    }
  }
}

TEST(LevellingAnalyser, RestartTakesTheNextTargetAtOnce)
{
  VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
  obj.SetSmooth(100.0);
  Hop hop(obj);
  for (int i = 0; i < 5; ++i) hop.Flat(1e-3, 0.5e-3);
  obj.Restart();
  EXPECT_EQ(obj.GetGain(), 0.0);
  hop.Flat(1e-3, 2e-3);
  EXPECT_NEAR(obj.GetGain(), Db(2e-3) - Db(1e-3), 1e-12);
  // Setup restarts too.
  obj.Setup(kFrame, 4, 1, 48000.0);
  hop.Flat(1e-3, 0.5e-3);
  EXPECT_NEAR(obj.GetGain(), Db(0.5e-3) - Db(1e-3), 1e-12);
}

TEST(LevellingAnalyser, ReadModeAppliesTheGivenGainUnchanged)
{
  for (double dryWet : {1.0, 0.5, 0.0})
  {
    VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
    obj.SetMode(VorandelMode::kRead);
    obj.SetGain(-6.0);
    obj.SetDryWet(dryWet);
    Hop hop(obj);
    const std::vector<WDL_TypedBuf<ComplexBin>> in = {FlatSpectrum(1e-3, 1), FlatSpectrum(4e-3, 2)};
    for (int i = 0; i < 3; ++i)
    {
      const ChannelBuffers live = Hop::LivePending();
      SpectrumCopies sc = {FlatSpectrum(1e-1, 7), FlatSpectrum(1e-1, 8)};
      hop.Run(in, &sc, &live);
      EXPECT_EQ(obj.GetGain(), -6.0);
    }
    const double factor = (1.0 - dryWet) + dryWet * 0.5011872336272722;
    for (int ch = 0; ch < 2; ++ch)
      for (int k = 0; k < kBins; ++k)
        ASSERT_NEAR(Magnitude(hop.main[ch][k]), Magnitude(in[ch][k]) * factor, 1e-15);
  }
}

TEST(LevellingAnalyser, DryWetMixesTheGainedMagnitudesWithTheDryOnes)
{
  VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
  obj.SetDryWet(0.5);
  Hop hop(obj);
  const std::vector<WDL_TypedBuf<ComplexBin>> in = {FlatSpectrum(1e-3, 1), FlatSpectrum(1e-3, 2)};
  const ChannelBuffers live = Hop::LivePending();
  SpectrumCopies sc = {FlatSpectrum(0.5e-3, 7), FlatSpectrum(0.5e-3, 8)};
  hop.Run(in, &sc, &live);
  for (int k = 0; k < kBins; ++k) ASSERT_NEAR(Magnitude(hop.main[0][k]), 0.75e-3, 1e-15);
}

// Padding channels (silence that keeps the engine's channels in step) must not count in
// the mono mixes: with one live main and one live side-chain channel the gain is theirs.
TEST(LevellingAnalyser, OnlyLiveChannelsCountInTheMonoMix)
{
  VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
  obj.SetThreshold(-90.0);
  obj.SetLiveChannels(1, 1);
  Hop hop(obj);
  ChannelBuffers pending = Hop::LivePending();
  for (int i = 0; i < kFrame; ++i) pending[1][i] = 0.0;
  SpectrumCopies sc = {FlatSpectrum(0.5e-3, 7), FlatSpectrum(0.0, 8)};
  hop.Run({FlatSpectrum(1e-3, 1), FlatSpectrum(0.0, 2)}, &sc, &pending);
  EXPECT_NEAR(obj.GetGain(), -6.020599913279624, 1e-9);

  // Only the live side-chain channel decides silence.
  obj.SetLiveChannels(1, 0);
  hop.Run({FlatSpectrum(1e-3, 1), FlatSpectrum(0.0, 2)}, &sc, &pending);
  EXPECT_TRUE(obj.SideChainSilent());
}

TEST(LevellingAnalyser, NonFiniteHopLeavesHistogramsAndSmootherAlone)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int which = 0; which < 3; ++which)
  {
    VorandelFftObj clean(nullptr, kFrame, 4, 1, 44100.0);
    VorandelFftObj hit(nullptr, kFrame, 4, 1, 44100.0);
    Hop cleanHop(clean), hitHop(hit);
    const double ratios[] = {0.5, 0.5, 0.7, 0.9, 1.3, 1.3};
    for (int k = 0; k < 6; ++k)
    {
      cleanHop.Flat(1e-3, ratios[k] * 1e-3);
      hitHop.Flat(1e-3, ratios[k] * 1e-3);
      if (k == 2)
      {
        // A hop whose spectra carry a NaN (or inf) bin, as a non-finite sample gives.
        std::vector<WDL_TypedBuf<ComplexBin>> bad = {FlatSpectrum(1e-3, 1), FlatSpectrum(1e-3, 2)};
        SpectrumCopies sc = {FlatSpectrum(1e-3, 7), FlatSpectrum(1e-3, 8)};
        if (which == 0) bad[0][10].re = nan;
        if (which == 1) bad[1][3].im = inf;
        if (which == 2) sc[0][5].re = inf;
        const ChannelBuffers live = Hop::LivePending();
        const double before = hit.GetGain();
        hitHop.Run(bad, &sc, &live);
        EXPECT_EQ(hit.GetGain(), before);
      }
      ASSERT_TRUE(std::isfinite(hit.GetGain()));
      EXPECT_EQ(hit.GetGain(), clean.GetGain()) << which << " hop " << k;
    }
  }
}

TEST(LevellingAnalyser, OlderBinDifferenceFormCountsMissingBinsAsZero)
{
  WDL_TypedBuf<double> a, b;
  DspUtils::ResizeAndFill(a, kBins, -50.0);
  DspUtils::ResizeAndFill(b, kBins, -49.0);
  struct Case
  {
    double rate, expected;
  };
  // Kept values: 2048 at 22050 Hz (1024 of them zeros), 1024 at 44100, 512 at 88200.
  const Case cases[] = {{22050.0, 1.0}, {44100.0, 1.0}, {88200.0, 0.5}};
  for (const Case& c : cases)
  {
    VorandelFftObj obj(nullptr, kFrame, 4, 1, c.rate);
    EXPECT_DOUBLE_EQ(obj.GainFromBinDifference(a, b), c.expected) << c.rate;
  }
}

TEST(LevellingAnalyser, OlderLevelFormGivesTheLimitedLevelDifference)
{
  VorandelFftObj obj(nullptr, kFrame, 4, 1, 44100.0);
  ChannelBuffers main(2), sc(2);
  for (auto* list : {&main, &sc})
    for (auto& x : *list) x.Resize(kBins);
  for (int i = 0; i < kBins; ++i)
  {
    main[0][i] = main[1][i] = 1e-1;
    sc[0][i] = sc[1][i] = 0.5e-1;
  }
  EXPECT_NEAR(obj.GainFromLevels(main, sc), -6.020599913279624, 1e-9);
  EXPECT_EQ(obj.GainFromLevels(main, ChannelBuffers()), 0.0);
}
} // namespace
