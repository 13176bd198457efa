// Levelling through the real entry point: the built plug-in loaded by the test host, fed
// known signals (starting at sample 1024, so the restart fade of the first block touches
// only silence) and checked for the gain it writes into "Gain" and for its output.
#include "plugin/VorandelParams.h"
#include "tests/host/AllocationCounter.h"
#include "tests/host/VstHost.h"
#include "tests/plugin/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int kLatency = 2048;
constexpr int64_t kStart = 1024;       // first non-zero sample of every stimulus
constexpr double kRippleLow = 0.99997689;  // window ripple of the analysis/resynthesis round trip
constexpr double kRippleHigh = 1.00002088;
constexpr double kHalfDb = -6.020599913279624; // ln(0.5) * 20 / ln 10

// in[0..3] := main L, main R, side-chain L, side-chain R at sample t.
using Stimulus = std::function<void(int64_t t, double* in)>;

using testsignals::Noise;
using testsignals::Tone;

// Main: a few steady tones per channel, silent before kStart.
void MainTones(int64_t t, double rate, double* in)
{
  if (t < kStart)
  {
    in[0] = in[1] = 0.0;
    return;
  }
  in[0] = Tone(t, rate, 441.0, 0.4, 0.0) + Tone(t, rate, 2205.0, 0.2, 0.3);
  in[1] = Tone(t, rate, 661.5, 0.3, 1.0) + Tone(t, rate, 4999.0, 0.15, 2.0);
}

void MainNoise(int64_t t, double* in)
{
  in[0] = t < kStart ? 0.0 : Noise(t, 0);
  in[1] = t < kStart ? 0.0 : 0.6 * Noise(t, 1);
}

Stimulus TonesWithSideChain(double rate, double scale)
{
  return [rate, scale](int64_t t, double* in) {
    MainTones(t, rate, in);
    in[2] = in[0] * scale;
    in[3] = in[1] * scale;
  };
}

class LevellingPlugin : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(host.Load(VORANDEL_PLUGIN_PATH)) << host.Error(); }

  // Open and resume; with other channel counts than 4 in and 2 out, the host arranges
  // them before the resume (one channel mono, two stereo, more user-defined).
  void Start(double rate, int block, int inputs = 4, int outputs = 2)
  {
    mRate = rate;
    mBlock = block;
    host.Open(rate, block);
    if (inputs != 4 || outputs != 2)
    {
      auto type = [](int channels) {
        return channels == 1 ? kSpeakerArrMono : channels == 2 ? kSpeakerArrStereo : kSpeakerArrUserDefined;
      };
      VstSpeakerArrangement inArr = {}, outArr = {};
      inArr.numChannels = inputs;
      inArr.type = type(inputs);
      outArr.numChannels = outputs;
      outArr.type = type(outputs);
      host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&inArr), &outArr);
    }
    host.Resume();
  }

  // A freshly loaded plug-in and no output recorded yet (SetUp loads the first one).
  bool Reload()
  {
    host.Unload();
    mPos = 0;
    out[0].clear();
    out[1].clear();
    return host.Load(VORANDEL_PLUGIN_PATH);
  }

  // Levelling that shows in the output: every bin of the tones counts ("Threshold"
  // -90 dB), "Smooth" as given.
  void Level(double smoothPercent)
  {
    SetPlain(kThreshold, -90.0);
    SetPlain(kSmooth, smoothPercent);
  }

  void SetPlain(int idx, double v)
  {
    const VorandelParamSpec& s = kVorandelParams[idx];
    host.SetParam(idx, float((v - s.minimum) / (s.maximum - s.minimum)));
  }

  // The plain value as the plug-in holds it (a double), from its state chunk.
  double Plain(int idx)
  {
    void* data = nullptr;
    const intptr_t size = host.Dispatch(effGetChunk, 1, 0, &data);
    EXPECT_EQ(size, 8 + 7 * 8);
    double v = std::numeric_limits<double>::quiet_NaN();
    if (size == 64) std::memcpy(&v, static_cast<char*>(data) + 8 + 8 * idx, sizeof v);
    return v;
  }

  // One block through the double callback. With `pointers`, the test chooses which host
  // pointers the plug-in sees (null for a channel the host leaves out).
  void Block(const Stimulus& s, int n, const bool* inputPresent = nullptr, const bool* outputPresent = nullptr)
  {
    for (int i = 0; i < n; ++i)
    {
      double in[4];
      s(mPos + i, in);
      for (int ch = 0; ch < 4; ++ch) host.DoubleIn(ch)[i] = in[ch];
    }
    if (!inputPresent && !outputPresent)
    {
      host.ProcessDouble(n);
    }
    else
    {
      double* ins[4];
      double* outs[2];
      for (int ch = 0; ch < 4; ++ch) ins[ch] = !inputPresent || inputPresent[ch] ? host.DoubleIn(ch) : nullptr;
      for (int ch = 0; ch < 2; ++ch)
      {
        std::memset(host.DoubleOut(ch), 0, sizeof(double) * size_t(n));
        outs[ch] = !outputPresent || outputPresent[ch] ? host.DoubleOut(ch) : nullptr;
      }
      if (mProbe) mProbe->Enter();
      host.Effect()->processDoubleReplacing(host.Effect(), ins, outs, n);
      if (mProbe) mProbe->Leave();
    }
    for (int ch = 0; ch < 2; ++ch) out[ch].insert(out[ch].end(), host.DoubleOut(ch), host.DoubleOut(ch) + n);
    mPos += n;
  }

  void Run(const Stimulus& s, int64_t samples)
  {
    const int64_t end = mPos + samples;
    while (mPos < end) Block(s, int(std::min<int64_t>(mBlock, end - mPos)));
  }

  // out[ch][t] == factor * main[ch](t - latency) within the window ripple, for t in
  // [from, to), plus absTol for what the discarded Nyquist bins take away.
  void ExpectDelayed(const Stimulus& s, int ch, double factor, int64_t from, int64_t to, double absTol = 1e-9)
  {
    ASSERT_LE(to, int64_t(out[ch].size()));
    double worst = 0.0;
    int64_t worstAt = -1;
    for (int64_t t = from; t < to; ++t)
    {
      double in[4];
      s(t - kLatency, in);
      const double e = factor * in[ch];
      const double lo = std::min(e * kRippleLow, e * kRippleHigh) - absTol;
      const double hi = std::max(e * kRippleLow, e * kRippleHigh) + absTol;
      const double o = out[ch][size_t(t)];
      const double miss = o < lo ? lo - o : (o > hi ? o - hi : 0.0);
      if (!(miss <= worst)) // NaN counts as a miss
      {
        worst = std::isnan(o) ? std::numeric_limits<double>::infinity() : miss;
        worstAt = t;
      }
    }
    EXPECT_EQ(worstAt, -1) << "channel " << ch << " factor " << factor << ": off by " << worst << " at " << worstAt;
  }

  // First output sample whose processed input is at full overlap-add level.
  static int64_t Settled() { return kLatency + kStart + 1536; }

  testhost::VstHost host;
  std::vector<double> out[2];
  testhost::AllocationProbe* mProbe = nullptr; // also around the blocks the test calls itself
  int64_t mPos = 0;
  double mRate = 44100.0;
  int mBlock = 512;
};

TEST_F(LevellingPlugin, SideChainEqualToMainGivesZeroGainAndTheMainBackDelayed)
{
  Start(44100.0, 512);
  const Stimulus s = TonesWithSideChain(44100.0, 1.0);
  for (int b = 0; b < 100; ++b)
  {
    Block(s, 512);
    ASSERT_EQ(Plain(kGain), 0.0) << "block " << b;
  }
  for (int ch = 0; ch < 2; ++ch)
  {
    for (int64_t t = 0; t < kLatency; ++t) ASSERT_EQ(out[ch][size_t(t)], 0.0) << t;
    // From the end of the latency on, the frames that hold the onset at sample 1024 spread
    // what their discarded Nyquist bin held over the whole frame (up to about 1e-4 here);
    // once the frames hold only the steady tones the output is the input within the ripple.
    ExpectDelayed(s, ch, 1.0, Settled(), mPos);
  }
  EXPECT_EQ(host.GuardFaults(), 0);
}

// Side-chain = main x ratio at "Threshold" -90: the gain brings the main to the side-chain
// level, limited to +-12 dB, at every sample rate (no rate factor in the mean).
TEST_F(LevellingPlugin, GainReachesTheSideChainLevelAtEveryRate)
{
  struct Case
  {
    double ratio, expectedDb;
  };
  const Case cases[] = {{0.5, kHalfDb}, {2.0, -kHalfDb}, {10.0, 12.0}, {0.1, -12.0}};
  for (double rate : {44100.0, 48000.0, 96000.0})
  {
    for (const Case& c : cases)
    {
      ASSERT_TRUE(Reload());
      Start(rate, 1024);
      Level(0.0);
      const Stimulus s = TonesWithSideChain(rate, c.ratio);
      Run(s, int64_t(rate * 0.75));
      EXPECT_NEAR(Plain(kGain), c.expectedDb, 1e-9) << "ratio " << c.ratio << " at " << rate;
      const double factor = std::exp(c.expectedDb * 0.1151292546497);
      for (int ch = 0; ch < 2; ++ch) ExpectDelayed(s, ch, factor, Settled(), mPos);
    }
  }
}

// Without a side-chain the main is brought to -60 dB per bin. An impulse every 512 samples
// gives every frame the same four impulses (at 0, 512, 1024 and 1536 of the frame), so the
// expected gain follows from the frame's DFT with the analysis window.
TEST_F(LevellingPlugin, NoSideChainLevelsAgainstTheReference)
{
  const int n = 2048;
  double expected = 0.0;
  {
    double sum = 0.0;
    int count = 0;
    for (int k = 0; k < n / 2; ++k)
    {
      double re = 0.0, im = 0.0;
      for (int j = 0; j < 4; ++j)
      {
        const int pos = 512 * j;
        const double w = 0.5 * (1.0 - std::cos(6.283185307179586 * pos / (n - 1)));
        re += w * std::cos(6.283185307179586 * double(k) * pos / n) / n;
        im -= w * std::sin(6.283185307179586 * double(k) * pos / n) / n;
      }
      const double mag = std::sqrt(re * re + im * im);
      const double db = mag > 1e-15 ? std::log(mag) * 8.685889638065037 : -200.0;
      if (db >= -90.0)
      {
        sum += -60.0 - db;
        ++count;
      }
    }
    ASSERT_GT(count, 0);
    expected = sum / count;
  }
  ASSERT_GT(std::fabs(expected), 0.5); // a case that shows the reference, not 0 dB
  ASSERT_LT(std::fabs(expected), 12.0);

  const Stimulus impulses = [](int64_t t, double* in) {
    in[0] = in[1] = (t >= kStart && t % 512 == 0) ? 1.0 : 0.0;
    in[2] = in[3] = 0.0;
  };
  // In Logic a side-chain that repeats the main input counts as absent.
  const Stimulus mirrored = [&impulses](int64_t t, double* in) {
    impulses(t, in);
    in[2] = in[0];
    in[3] = in[1];
  };
  // Side-chain silent; not connected at all (a stereo input arrangement); mirrored in Logic.
  for (int variant = 0; variant < 3; ++variant)
  {
    if (variant == 2)
    {
      testhost::HostIdentity logic;
      logic.product = "Logic Pro";
      host.SetIdentity(logic);
    }
    ASSERT_TRUE(Reload());
    Start(44100.0, 512, variant == 1 ? 2 : 4, 2);
    Level(0.0);
    Run(variant == 2 ? mirrored : impulses, 4 * 44100); // the first frames differ: time to settle
    EXPECT_NEAR(Plain(kGain), expected, 1e-9) << "variant " << variant;
  }
}

TEST_F(LevellingPlugin, DryWetMixesTheDryMagnitudesInsideTheFrame)
{
  struct Case
  {
    double dryWetPercent, factor;
  };
  // Side-chain at half the main: the wet part is 0.5 x main. At 0 the output is still the
  // resynthesised main, delayed like the rest.
  const Case cases[] = {{50.0, 0.75}, {0.0, 1.0}, {100.0, 0.5}};
  for (const Case& c : cases)
  {
    ASSERT_TRUE(Reload());
    Start(44100.0, 512);
    Level(0.0);
    SetPlain(kDryWet, c.dryWetPercent);
    const Stimulus s = TonesWithSideChain(44100.0, 0.5);
    Run(s, 22050);
    EXPECT_NEAR(Plain(kGain), kHalfDb, 1e-9);
    for (int ch = 0; ch < 2; ++ch) ExpectDelayed(s, ch, c.factor, Settled(), mPos);
  }
}

TEST_F(LevellingPlugin, ReadModeAppliesGainAutomationUnchanged)
{
  Start(44100.0, 512);
  SetPlain(kMode, 1.0);
  SetPlain(kGain, -6.0);
  const Stimulus s = TonesWithSideChain(44100.0, 0.1);
  Run(s, 22050);
  EXPECT_EQ(Plain(kGain), -6.0); // never overwritten by the block
  for (int ch = 0; ch < 2; ++ch) ExpectDelayed(s, ch, 0.5011872336272722, Settled(), mPos);

  // Back in write mode a host change of "Gain" is overwritten by the next block.
  SetPlain(kMode, 0.0);
  SetPlain(kGain, 3.0);
  EXPECT_EQ(Plain(kGain), 3.0);
  Block(s, 512);
  EXPECT_NE(Plain(kGain), 3.0);
}

// g_k = (1 - c) t_k + c g_(k-1) once per hop, with c from "Smooth" and the target t_k the
// limited mean of the smoothed spectra, here driven hop by hop through "ScGain".
TEST_F(LevellingPlugin, GainFollowsTheSmootherForEverySmoothSetting)
{
  const double coefficients[][2] = {{0.0, 0.9}, {50.0, 0.9825303638884204}, {100.0, 0.99}};
  for (const auto& sc : coefficients)
  {
    ASSERT_TRUE(Reload());
    Start(44100.0, 512);
    Level(sc[0]);
    const Stimulus s = TonesWithSideChain(44100.0, 0.5);
    double histogramDiff = 0.0, g = 0.0;
    int hop = 0;
    for (int b = 0; b < 90; ++b)
    {
      const double scGain = b < 20 ? 0.0 : b < 40 ? 9.0 : b < 60 ? -20.0 : 3.0;
      SetPlain(kScGain, scGain);
      const double scGainPlain = Plain(kScGain);
      Block(s, 512);
      if (b < 3)
      {
        ASSERT_EQ(Plain(kGain), 0.0); // no hop yet: the frame is not complete
        continue;
      }
      // Blocks of one hop each from here on.
      const double d = kHalfDb + scGainPlain;
      histogramDiff = hop == 0 ? d : 0.2 * d + 0.8 * histogramDiff;
      const double t = histogramDiff < -12.0 ? -12.0 : (histogramDiff > 12.0 ? 12.0 : histogramDiff);
      const double next = hop == 0 ? t : (1.0 - sc[1]) * t + sc[1] * g;
      g = std::fabs(next - g) < 1e-10 ? t : next;
      ++hop;
      ASSERT_NEAR(Plain(kGain), g, 1e-9) << "Smooth " << sc[0] << " block " << b;
    }
  }
}

// Every set-sample-rate and set-block-size call, a switch-off and a transport start reset
// processing: 2048 samples of silence, then a gain taken at once from the new frames.
TEST_F(LevellingPlugin, ResetsRestartTheEngineAndTheAnalyser)
{
  enum Event
  {
    kSampleRate,
    kBlockSize,
    kSwitchOff,
    kTransportStart,
    kNone
  };
  for (int event = kSampleRate; event <= kNone; ++event)
  {
    ASSERT_TRUE(Reload());
    Start(44100.0, 512);
    Level(100.0);
    const Stimulus s = TonesWithSideChain(44100.0, 0.5);
    Run(s, 512 * 40);
    ASSERT_NEAR(Plain(kGain), kHalfDb, 1e-9);

    SetPlain(kScGain, 12.0);
    const double target = kHalfDb + Plain(kScGain);
    switch (event)
    {
      case kSampleRate: host.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f); break;
      case kBlockSize: host.Dispatch(effSetBlockSize, 0, 512); break;
      case kSwitchOff:
        host.Suspend();
        host.Resume();
        break;
      case kTransportStart:
      {
        testhost::Transport stopped;
        stopped.playing = false;
        host.SetTransport(stopped);
        Block(s, 512); // stopped: no reset
        host.SetTransport(testhost::Transport());
        break;
      }
      default: break;
    }
    const int64_t resetAt = mPos;
    for (int b = 0; b < 4; ++b) Block(s, 512);
    if (event == kNone)
    {
      // No reset: the output goes on and the gain moves slowly.
      EXPECT_NE(out[0][size_t(resetAt + 100)], 0.0);
      EXPECT_LT(Plain(kGain), 0.0);
      continue;
    }
    for (int64_t t = resetAt; t < resetAt + kLatency; ++t)
      ASSERT_EQ(out[0][size_t(t)], 0.0) << "event " << event << " sample " << t - resetAt;
    EXPECT_NEAR(Plain(kGain), target, 1e-9) << "event " << event;
  }
}

// Applying "Mode" (even at its current value) restarts the analyser but not the engine.
TEST_F(LevellingPlugin, ModeChangeRestartsTheAnalyserOnly)
{
  Start(44100.0, 512);
  Level(100.0);
  const Stimulus s = TonesWithSideChain(44100.0, 0.5);
  Run(s, 512 * 40);
  ASSERT_NEAR(Plain(kGain), kHalfDb, 1e-9);
  SetPlain(kScGain, 12.0);
  const double target = kHalfDb + Plain(kScGain);
  SetPlain(kMode, 0.0);
  const int64_t at = mPos;
  Block(s, 512);
  EXPECT_NEAR(Plain(kGain), target, 1e-9);
  EXPECT_NE(out[0][size_t(at + 10)], 0.0); // no new latency: the engine ran on
}

TEST_F(LevellingPlugin, StereoChannelsStaySeparateAndSilenceStaysSilent)
{
  struct Case
  {
    bool left, right;
  };
  const Case cases[] = {{true, false}, {false, true}, {false, false}};
  for (const Case& c : cases)
  {
    ASSERT_TRUE(Reload());
    Start(44100.0, 512);
    Level(0.0);
    const Stimulus s = [c](int64_t t, double* in) {
      MainTones(t, 44100.0, in);
      if (!c.left) in[0] = 0.0;
      if (!c.right) in[1] = 0.0;
      in[2] = 0.5 * in[0];
      in[3] = 0.5 * in[1];
    };
    Run(s, 22050);
    const bool any = c.left || c.right;
    EXPECT_NEAR(Plain(kGain), any ? kHalfDb : 0.0, 1e-9);
    for (int ch = 0; ch < 2; ++ch)
    {
      if ((ch == 0 && c.left) || (ch == 1 && c.right))
      {
        ExpectDelayed(s, ch, 0.5, Settled(), mPos);
      }
      else
      {
        for (double x : out[ch]) ASSERT_EQ(x, 0.0) << "channel " << ch;
      }
    }
  }
}

// ---- faults of the plain design, mended ---------------------------------------------------

// One main input taken: the analyser mixes only that channel, so a side-chain at half its
// level gives exactly -6.02 dB (averaging in the empty channel would give 0 dB). Likewise
// one side-chain input (the other disconnected by the input arrangement).
TEST_F(LevellingPlugin, OnlyTheChannelsThatReceivedInputCount)
{
  const Stimulus same = [](int64_t t, double* in) {
    MainTones(t, 44100.0, in);
    in[1] = in[0];
    in[2] = in[3] = 0.5 * in[0];
  };
  // Main R left out by the host (null pointer).
  {
    Start(44100.0, 512);
    Level(0.0);
    const bool present[4] = {true, false, true, true};
    for (int b = 0; b < 40; ++b) Block(same, 512, present);
    EXPECT_NEAR(Plain(kGain), kHalfDb, 1e-9);
    ExpectDelayed(same, 0, 0.5, Settled(), mPos);
  }
  // Side-chain R disconnected: three input channels in the arrangement.
  {
    ASSERT_TRUE(Reload());
    Start(44100.0, 512, 3, 2);
    Level(0.0);
    const Stimulus leftOnly = [](int64_t t, double* in) {
      MainTones(t, 44100.0, in);
      in[1] = in[0];
      in[2] = 0.5 * in[0];
      in[3] = 0.9; // not connected: never heard
    };
    Run(leftOnly, 20480);
    EXPECT_NEAR(Plain(kGain), kHalfDb, 1e-9);
    for (int ch = 0; ch < 2; ++ch) ExpectDelayed(leftOnly, ch, 0.5, Settled(), mPos);
  }
}

// With one output, that output still receives its processed channel: the second one when
// the host gives no first output pointer, the first one after a mono output arrangement.
TEST_F(LevellingPlugin, OneOutputStillReceivesTheProcessedAudio)
{
  const Stimulus s = TonesWithSideChain(44100.0, 0.5);
  {
    Start(44100.0, 512);
    Level(0.0);
    const bool inputs[4] = {true, true, true, true};
    const bool secondOnly[2] = {false, true};
    for (int b = 0; b < 40; ++b) Block(s, 512, inputs, secondOnly);
    ExpectDelayed(s, 1, 0.5, Settled(), mPos);
    for (double x : out[0]) ASSERT_EQ(x, 0.0);
  }
  {
    ASSERT_TRUE(Reload());
    Start(44100.0, 512, 4, 1);
    Level(0.0);
    Run(s, 20480);
    ExpectDelayed(s, 0, 0.5, Settled(), mPos);
  }
}

// Side-chain blocks the host does not deliver are fed as silence: afterwards the side-chain
// is still aligned with the main signal (noise, so misalignment would show in every bin).
// A gap that is not a whole number of hops is the one that would shift it.
TEST_F(LevellingPlugin, MissingSideChainBlocksKeepTheSideChainInStep)
{
  Start(44100.0, 300);
  Level(0.0);
  const Stimulus s = [](int64_t t, double* in) {
    MainNoise(t, in);
    in[2] = 0.5 * in[0];
    in[3] = 0.5 * in[1];
  };
  const bool all[4] = {true, true, true, true};
  const bool noSideChain[4] = {true, true, false, false};
  for (int b = 0; b < 50; ++b) Block(s, 300, all);
  ASSERT_NEAR(Plain(kGain), kHalfDb, 1e-9);
  for (int b = 0; b < 7; ++b) Block(s, 300, noSideChain); // 2100 samples
  // The gap's silence leaves the histograms and the smoother; aligned again, the gain
  // returns exactly, which a side-chain that fell behind never would.
  for (int b = 0; b < 700; ++b) Block(s, 300, all);
  EXPECT_NEAR(Plain(kGain), kHalfDb, 1e-9);
}

// The restart fade applies to the side-chain too: a stimulus from the very first sample in
// host blocks of 2048, whose first half is faded, still gives the exact ratio at once.
TEST_F(LevellingPlugin, RestartFadeTreatsTheSideChainLikeTheMain)
{
  Start(44100.0, 2048);
  Level(0.0);
  const Stimulus fromZero = [](int64_t t, double* in) {
    MainNoise(t + kStart, in);
    in[2] = 0.5 * in[0];
    in[3] = 0.5 * in[1];
  };
  Block(fromZero, 2048); // one hop, on the faded block
  EXPECT_NEAR(Plain(kGain), kHalfDb, 1e-9);
  host.Dispatch(effSetBlockSize, 0, 2048);
  Block(fromZero, 2048);
  EXPECT_NEAR(Plain(kGain), kHalfDb, 1e-9);
}

// A block without a main input is not processed at all: the next block with one is the
// first, faded in, exactly as if the empty block had never come.
TEST_F(LevellingPlugin, BlockWithoutMainInputLeavesTheFadeToTheNextOne)
{
  const Stimulus fromZero = [](int64_t t, double* in) {
    MainNoise(t + kStart, in);
    in[2] = 0.5 * in[0];
    in[3] = 0.5 * in[1];
  };
  const bool all[4] = {true, true, true, true};
  const bool noMain[4] = {false, false, true, true};
  std::vector<double> reference[2];
  for (int run = 0; run < 2; ++run)
  {
    ASSERT_TRUE(Reload());
    Start(44100.0, 512);
    Level(0.0);
    if (run == 1)
    {
      Block(fromZero, 512, noMain);
      mPos = 0;
      out[0].clear();
      out[1].clear();
    }
    for (int b = 0; b < 12; ++b) Block(fromZero, 512, all);
    if (run == 0)
    {
      reference[0] = out[0];
      reference[1] = out[1];
      ASSERT_NE(reference[0][kLatency + 600], 0.0); // the comparison below has something to compare
    }
  }
  EXPECT_EQ(out[0], reference[0]);
  EXPECT_EQ(out[1], reference[1]);
}

// A NaN or infinite sample spoils the output while it is inside the frames, never the
// analyser's state: the gain stays finite and comes back exactly.
TEST_F(LevellingPlugin, NonFiniteSamplesDoNotPoisonTheAnalyser)
{
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (int channel : {0, 3})
  {
    for (double value : bad)
    {
      ASSERT_TRUE(Reload());
      Start(44100.0, 512);
      Level(0.0);
      const int64_t badAt = 20000;
      const Stimulus s = [&](int64_t t, double* in) {
        MainTones(t, 44100.0, in);
        in[2] = 0.5 * in[0];
        in[3] = 0.5 * in[1];
        if (t == badAt) in[channel] = value;
      };
      for (int b = 0; b < 80; ++b)
      {
        Block(s, 512);
        ASSERT_TRUE(std::isfinite(Plain(kGain))) << "block " << b;
      }
      EXPECT_NEAR(Plain(kGain), kHalfDb, 1e-9) << "channel " << channel << " value " << value;
      const int64_t clean = badAt + 2 * kLatency + 512;
      for (int ch = 0; ch < 2; ++ch) ExpectDelayed(s, ch, 0.5, clean, mPos);
    }
  }
}
// ---- allocation -----------------------------------------------------------------------

// Once the buffers have their working size no block allocates, whatever the host does
// between blocks: odd and changing block sizes, read mode, the float callback, channels
// that come and go (a side-chain that Logic mirrors only while both inputs are silent),
// a transport start that resets processing inside a block.
TEST_F(LevellingPlugin, BlocksAllocateNothingOnceTheBuffersHaveTheirSize)
{
  const Stimulus s = TonesWithSideChain(44100.0, 0.5);
  const bool all[4] = {true, true, true, true};
  const bool noSideChain[4] = {true, true, false, false};
  const bool oneMain[4] = {true, false, true, false};
  const bool bothOutputs[2] = {true, true};
  const bool oneOutput[2] = {true, false};
  struct Case
  {
    const char* name;
    std::function<void(int block)> run;
  };
  const Case cases[] = {
    {"blocks of 512", [&](int) { Block(s, 512); }},
    {"blocks of 300", [&](int) { Block(s, 300); }},
    {"every block size up to the largest", [&](int b) { Block(s, 1024 - (b * 389) % 1024); }},
    {"read mode",
     [&](int b) {
       if (b == 0) SetPlain(kMode, 1.0);
       Block(s, 512);
     }},
    {"float callback",
     [&](int) {
       for (int i = 0; i < 512; ++i)
       {
         double in[4];
         s(mPos + i, in);
         for (int ch = 0; ch < 4; ++ch) host.FloatIn(ch)[i] = float(in[ch]);
       }
       host.ProcessFloat(512);
       mPos += 512;
     }},
    {"a side-chain that comes and goes", [&](int b) { Block(s, 512, b % 3 ? all : noSideChain); }},
    {"a main input and an output that come and go",
     [&](int b) { Block(s, 512, b % 4 ? all : oneMain, b % 5 ? bothOutputs : oneOutput); }},
    {"transport starts",
     [&](int b) {
       testhost::Transport t;
       t.playing = b % 50 != 0;
       host.SetTransport(t);
       Block(s, 512);
     }},
  };
  testhost::AllocationCounter probe;
  for (const Case& c : cases)
  {
    ASSERT_TRUE(Reload());
    host.SetAllocationProbe(&probe);
    mProbe = &probe;
    Start(44100.0, 1024);
    SetPlain(kThreshold, -90.0);
    int b = 0;
    for (; b < 200; ++b) c.run(b); // the working sizes are reached here
    testhost::AllocationCounter::Count() = 0;
    for (; b < 600; ++b) c.run(b);
    EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0) << c.name;
    host.SetAllocationProbe(nullptr);
    mProbe = nullptr;
  }
}
} // namespace
