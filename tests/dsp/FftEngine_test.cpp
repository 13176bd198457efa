// The overlap-add engine as the plug-in runs it (2 main + 2 side-chain channels, frame
// 2048, overlap 4, Hann windows): latency, gain and fade-in against values computed here
// from the window formulas, block-size independence, restarts, the client hooks and
// memory over a long run.
#include "dsp/FftProcessObj16.h"
#include "dsp/MultichannelProcess.h"
#include "dsp/ProcessObj.h"
#include "dsp/ProcessObjChannel.h"
#include "tests/host/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kFrame = 2048; // 46 ms at 44.1 kHz
constexpr int kHop = 512;
constexpr int kFadeIn = kFrame - kHop; // processed samples before full level
constexpr double kRate = 44100.0;
// The round trip's gain stays within these once the fade-in is past.
constexpr double kMinGain = 0.99997689;
constexpr double kMaxGain = 1.00002088;

typedef std::vector<std::vector<double>> Signal; // one vector per channel

// Deterministic noise in [-1, 1).
std::vector<double> Noise(int n, uint32_t seed)
{
  std::vector<double> v(static_cast<size_t>(n));
  uint64_t s = 0x9E3779B97F4A7C15ull ^ seed;
  for (double& x : v)
  {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    x = double(s >> 11) / double(1ull << 53) * 2.0 - 1.0;
  }
  return v;
}

// Analysis Hann times synthesis Hann / (mean overlap sum of Hann squared over 4 frames).
double WindowProduct(int j)
{
  const double hann = 0.5 * (1.0 - std::cos(6.283185307179586 * j / (kFrame - 1)));
  return hann * hann / 1.499267578125;
}

// g(p): the sum of window products over the frames that cover input sample p; the
// frames start at multiples of the hop from 0, so the first 1536 samples fade in.
double ExpectedGain(int p)
{
  double g = 0.0;
  for (int start = 0; start <= p; start += kHop)
    if (p - start < kFrame) g += WindowProduct(p - start);
  return g;
}

std::unique_ptr<FftProcessObj16> MakeEngine(const std::vector<ProcessObj*>& objs = {})
{
  FftProcessObj16::PrepareFft();
  std::unique_ptr<FftProcessObj16> e(new FftProcessObj16(objs, 2, 2, kFrame, 4, kRate, 1));
  e->SelectAnalysisWindow(-1, 2);
  e->SelectSynthesisWindow(-1, 2);
  e->EnableLevelRestore(-1, false);
  return e;
}

ChannelBuffers Slice(const Signal& s, size_t from, int n)
{
  ChannelBuffers b(s.size());
  for (size_t c = 0; c < s.size(); ++c) b[c].Set(s[c].data() + from, n);
  return b;
}

// Feeds `main` and `sideChain` in blocks of blockSize (the last one may be shorter) and
// returns the main outputs, one vector per channel, and the per-block results.
Signal RunBlocks(FftProcessObj16& e, const Signal& main, const Signal& sideChain, int blockSize,
           std::vector<bool>* results = nullptr)
{
  const size_t total = main[0].size();
  Signal out(main.size());
  ChannelBuffers outputs(main.size());
  for (size_t at = 0; at < total; at += size_t(blockSize))
  {
    const int n = int(std::min(size_t(blockSize), total - at));
    ChannelBuffers in = Slice(main, at, n);
    ChannelBuffers sc = sideChain.empty() ? ChannelBuffers() : Slice(sideChain, at, n);
    for (auto& o : outputs) o.Resize(n);
    const bool r = e.ProcessBlock(&in, &sc, &outputs);
    if (results) results->push_back(r);
    for (size_t c = 0; c < outputs.size(); ++c)
    {
      EXPECT_EQ(outputs[c].GetSize(), n);
      out[c].insert(out[c].end(), outputs[c].Get(), outputs[c].Get() + n);
    }
  }
  return out;
}

Signal NoiseSignal(int n, uint32_t seed) { return {Noise(n, seed), Noise(n, seed + 1)}; }

// ---------------------------------------------------------------------------------------

class ImpulseTest : public ::testing::TestWithParam<int>
{
};

// An impulse at p comes back at exactly p + 2048 scaled by g(p), and nowhere else.
TEST_P(ImpulseTest, ComesBackOneFrameLateWithTheWindowGain)
{
  const int p = GetParam();
  const int total = p + kFrame + 4 * kFrame;
  Signal main = {std::vector<double>(size_t(total), 0.0), std::vector<double>(size_t(total), 0.0)};
  main[0][size_t(p)] = 1.0;
  main[1][size_t(p)] = -0.5;
  auto e = MakeEngine();
  Signal out = RunBlocks(*e, main, NoiseSignal(total, 7), kHop);

  const double g = ExpectedGain(p);
  for (int t = 0; t < kFrame; ++t) ASSERT_EQ(out[0][size_t(t)], 0.0) << t;
  for (int t = 0; t < total; ++t)
  {
    const double want = t == p + kFrame ? g : 0.0;
    ASSERT_NEAR(out[0][size_t(t)], want, 1e-12) << "t " << t;
    ASSERT_NEAR(out[1][size_t(t)], -0.5 * want, 1e-12) << "t " << t;
  }
  if (p >= kFadeIn)
  {
    EXPECT_GE(out[0][size_t(p + kFrame)], kMinGain);
    EXPECT_LE(out[0][size_t(p + kFrame)], kMaxGain);
  }
  else if (p <= 1300)
  {
    // Clearly below full level: the frames that would start before 0 are missing (just
    // before 1536 the missing frame's window is already back near 0).
    EXPECT_LT(out[0][size_t(p + kFrame)], 0.999) << "still fading in";
  }
}

// Fade-in positions (frame starts, their neighbours, mid-hop) and positions past it.
INSTANTIATE_TEST_SUITE_P(Positions, ImpulseTest,
                         ::testing::Values(1, 255, 511, 512, 513, 777, 1023, 1024, 1300, 1535, 1536, 1537,
                                           2047, 2048, 3000, 5119));

TEST(FftEngine, ImpulseAtTheFirstSampleIsSilencedByTheWindowEdge)
{
  Signal main = {std::vector<double>(8192, 0.0), std::vector<double>(8192, 0.0)};
  main[0][0] = 1.0;
  auto e = MakeEngine();
  Signal out = RunBlocks(*e, main, {}, kHop);
  for (double x : out[0]) ASSERT_NEAR(x, 0.0, 1e-15);
}

TEST(FftEngine, ConstantComesBackWithinTheWindowRipple)
{
  const int total = 40000;
  Signal main = {std::vector<double>(size_t(total), 1.0), std::vector<double>(size_t(total), 0.25)};
  auto e = MakeEngine();
  Signal out = RunBlocks(*e, main, NoiseSignal(total, 3), 700);

  double lo = 2.0, hi = 0.0;
  for (int t = kFrame + kFadeIn; t < total; ++t)
  {
    const double g = out[0][size_t(t)];
    lo = std::min(lo, g);
    hi = std::max(hi, g);
    ASSERT_NEAR(out[1][size_t(t)], 0.25 * g, 1e-15);
    ASSERT_NEAR(g, ExpectedGain(t - kFrame), 1e-12) << t;
  }
  EXPECT_GE(lo, kMinGain);
  EXPECT_LE(hi, kMaxGain);
  // The ripple is there as predicted (a synthesis window normalised by anything but the
  // overlap sum of Hann squared would miss these by far).
  EXPECT_LT(lo, 0.99998);
  EXPECT_GT(hi, 1.00002);
}

// A client that makes the result depend on the side-chain, so the block-size test covers
// the hooks too.
class SideChainWeighting : public MultichannelProcess
{
public:
  void Restart() override {}
  void Setup(int, int, int, double) override {}
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers*) override {}
  void OnSpectra(SpectrumRefs* spectra, SpectrumCopies* sideChain) override
  {
    for (size_t c = 0; c < spectra->size(); ++c)
    {
      WDL_TypedBuf<ComplexBin>& s = *(*spectra)[c];
      const WDL_TypedBuf<ComplexBin>& sc = (*sideChain)[c];
      for (int k = 0; k < s.GetSize(); ++k)
      {
        const double w = 1.0 / (1.0 + std::fabs(sc[k].re) * 100.0);
        s[k].re *= w;
        s[k].im *= w;
      }
    }
  }
};

// Also with the side-chain channels' unread resynthesis skipped: the main output is the same.
TEST(FftEngine, OutputIsBitIdenticalForEveryHostBlockSize)
{
  const int total = 20480;
  const Signal main = NoiseSignal(total, 11);
  const Signal sc = NoiseSignal(total, 21);
  Signal reference;
  for (bool skip : {false, true})
    for (int blockSize : {1, 64, 100, 512, 1000, 4096})
    {
      auto e = MakeEngine();
      SideChainWeighting client;
      e->AttachMultichannelProcess(&client);
      e->SkipSideChainResynthesis(skip);
      e->Setup(kFrame, 4, 1, kRate);
      Signal out = RunBlocks(*e, main, sc, blockSize);
      if (reference.empty())
      {
        reference = out;
        continue;
      }
      for (size_t c = 0; c < 2; ++c)
        ASSERT_EQ(0, std::memcmp(out[c].data(), reference[c].data(), size_t(total) * sizeof(double)))
          << "block size " << blockSize << " channel " << c << " skip " << skip;
    }
}

struct LatencyCase
{
  int firstBlock; // then blocks of `blockSize`
  int blockSize;
  int blocks;
  std::vector<bool> results;
};

TEST(FftEngine, BlocksWithinTheLatencyReadAsSilentAndFalse)
{
  std::vector<bool> hundred(20, false);
  hundred.push_back(true);
  const LatencyCase cases[] = {
    {512, 512, 5, {false, false, false, false, true}},
    {1024, 1024, 3, {false, false, true}},
    {100, 100, 21, hundred},
    {4096, 4096, 1, {true}},
  };
  for (const LatencyCase& c : cases)
  {
    const int total = c.blockSize * c.blocks;
    const Signal main = NoiseSignal(total, 5);
    auto e = MakeEngine();
    std::vector<bool> results;
    Signal out = RunBlocks(*e, main, {}, c.blockSize, &results);
    EXPECT_EQ(results, c.results) << "blocks of " << c.blockSize;
    // Output t is processed input t - 2048: zeros first, then the faded-in input.
    for (int t = 0; t < total; ++t)
    {
      const double want = t < kFrame ? 0.0 : main[0][size_t(t - kFrame)] * ExpectedGain(t - kFrame);
      if (t < kFrame)
        ASSERT_EQ(out[0][size_t(t)], 0.0) << t;
      else
        ASSERT_NEAR(out[0][size_t(t)], want, 1e-12) << "blocks of " << c.blockSize << " t " << t;
    }
  }
}

struct SetupRecorder : public MultichannelProcess
{
  std::vector<std::vector<double>> setups;
  void Restart() override {}
  void Setup(int n, int v, int o, double rate) override { setups.push_back({double(n), double(v), double(o), rate}); }
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers*) override {}
  void OnSpectra(SpectrumRefs*, SpectrumCopies*) override {}
};

TEST(FftEngine, SetupMidStreamStartsOverWithZerosAndTheFadeIn)
{
  const Signal before = NoiseSignal(10000, 31);
  const Signal after = NoiseSignal(12000, 41);
  const Signal scBefore = NoiseSignal(10000, 51);
  const Signal scAfter = NoiseSignal(12000, 61);

  auto e = MakeEngine();
  SetupRecorder recorder;
  e->AttachMultichannelProcess(&recorder);
  RunBlocks(*e, before, scBefore, 500);
  ASSERT_TRUE(recorder.setups.empty()) << "attaching does not set the process up";
  e->Setup(kFrame, 4, 1, kRate);
  ASSERT_EQ(recorder.setups.size(), 1u);
  EXPECT_EQ(recorder.setups[0], (std::vector<double>{kFrame, 4, 1, kRate}));
  std::vector<bool> results;
  Signal out = RunBlocks(*e, after, scAfter, 500, &results);

  auto fresh = MakeEngine();
  Signal reference = RunBlocks(*fresh, after, scAfter, 500);
  for (int t = 0; t < kFrame; ++t) ASSERT_EQ(out[0][size_t(t)], 0.0) << t;
  EXPECT_FALSE(results[0]);
  for (size_t c = 0; c < 2; ++c)
    ASSERT_EQ(0, std::memcmp(out[c].data(), reference[c].data(), after[0].size() * sizeof(double)));
  // The fade-in again, from the first sample after the restart.
  for (int t = kFrame; t < kFrame + kFrame; ++t)
    ASSERT_NEAR(out[0][size_t(t)], after[0][size_t(t - kFrame)] * ExpectedGain(t - kFrame), 1e-12);
}

// ---- hook order ------------------------------------------------------------------------

typedef std::vector<std::string> Log;

class RecordingObj : public ProcessObj
{
public:
  RecordingObj(int index, Log* log) : ProcessObj(kFrame), mIndex(index), mLog(log) {}
  void Setup(int n, int v, int o, double rate) override
  {
    Note("Setup");
    ProcessObj::Setup(n, v, o, rate);
  }
  void OnHostInput(WDL_TypedBuf<double>*, WDL_TypedBuf<double>* sc) override { Note("HostInput", sc); }
  void OnFrame(WDL_TypedBuf<double>* f, WDL_TypedBuf<double>* sc) override
  {
    Note("Frame", sc);
    frameSize = f->GetSize();
    if (sc) scFrameHead = (*sc)[0];
  }
  void OnWindowedFrame(WDL_TypedBuf<double>*, WDL_TypedBuf<double>* sc) override { Note("WindowedFrame", sc); }
  void OnSpectrum(WDL_TypedBuf<ComplexBin>*, WDL_TypedBuf<ComplexBin>* sc) override
  {
    Note("Spectrum", sc);
    scSpectrum = sc;
  }
  void OnInverseFrame(WDL_TypedBuf<double>*, WDL_TypedBuf<double>* sc) override { Note("InverseFrame", sc); }
  void OnFrameToWindow(WDL_TypedBuf<double>*, WDL_TypedBuf<double>* sc) override { Note("FrameToWindow", sc); }
  void OnWindowedOutput(WDL_TypedBuf<double>*, WDL_TypedBuf<double>* sc) override { Note("WindowedOutput", sc); }
  void OnHopOutput(WDL_TypedBuf<double>* hop) override
  {
    Note("HopOutput");
    hopSize = hop->GetSize();
  }

  int frameSize = 0, hopSize = 0;
  double scFrameHead = 0.0;
  WDL_TypedBuf<ComplexBin>* scSpectrum = nullptr;

private:
  // "Frame3" for channel 3; a trailing "+" when a side-chain buffer came along.
  void Note(const char* what, const void* sc = nullptr)
  {
    mLog->push_back(std::string(what) + std::to_string(mIndex) + (sc ? "+" : ""));
  }
  int mIndex;
  Log* mLog;
};

class RecordingProcess : public MultichannelProcess
{
public:
  explicit RecordingProcess(Log* log) : mLog(log) {}
  void Restart() override { mLog->push_back("mp.Restart"); }
  void Setup(int, int, int, double) override { mLog->push_back("mp.Setup"); }
  void OnHostInput(ChannelBufferRefs* in, ChannelBuffers* sc) override { Note("mp.HostInput", in->size(), sc); }
  void OnFrames(ChannelBufferRefs* in, ChannelBuffers* sc) override
  {
    Note("mp.Frames", in->size(), sc);
    pendingSize = (*in)[0]->GetSize();
    pendingHead.assign((*in)[0]->Get(), (*in)[0]->Get() + kFrame);
    scPendingSize = sc ? (*sc)[0].GetSize() : -1;
  }
  void OnWindowedFrames(ChannelBufferRefs* in, ChannelBuffers* sc) override
  {
    Note("mp.WindowedFrames", in->size(), sc);
    windowedHead.assign((*in)[0]->Get(), (*in)[0]->Get() + kFrame);
  }
  void OnSpectra(SpectrumRefs* s, SpectrumCopies* sc) override
  {
    Note("mp.Spectra", s->size(), sc);
    spectrumSize = (*s)[0]->GetSize();
  }
  void OnProcessedSpectra(SpectrumRefs* s, SpectrumCopies* sc) override { Note("mp.ProcessedSpectra", s->size(), sc); }
  void OnInverseFrames(ChannelBufferRefs* f, ChannelBuffers* sc) override { Note("mp.InverseFrames", f->size(), sc); }
  void OnWindowedOutputs(ChannelBufferRefs* f, ChannelBuffers* sc) override { Note("mp.WindowedOutputs", f->size(), sc); }

  int pendingSize = 0, scPendingSize = 0, spectrumSize = 0;
  std::vector<double> pendingHead, windowedHead;

private:
  // "mp.Frames 2/2": main entries / side-chain copies ("-" for a null list).
  template <class L>
  void Note(const char* what, size_t mainCount, L* sc)
  {
    mLog->push_back(std::string(what) + " " + std::to_string(mainCount) + "/" + (sc ? std::to_string(sc->size()) : "-"));
  }
  Log* mLog;
};

// One hop's calls; idle side-chain channels take no step, but the broadcasts still carry
// copies of their buffers.
Log OneHopLog(bool sideChainActive)
{
  Log l;
  auto each = [&l, sideChainActive](const char* what, bool linkedMain) {
    for (int i = sideChainActive ? 3 : 1; i >= 0; --i) l.push_back(std::string(what) + std::to_string(i) + (linkedMain && i < 2 ? "+" : ""));
  };
  each("Frame", true);
  l.push_back("mp.Frames 2/2");
  each("WindowedFrame", true);
  l.push_back("mp.WindowedFrames 2/2");
  l.push_back("mp.Spectra 2/2");
  each("Spectrum", true);
  l.push_back("mp.ProcessedSpectra 2/2");
  each("InverseFrame", true);
  l.push_back("mp.InverseFrames 2/2");
  each("FrameToWindow", true);
  l.push_back("mp.WindowedOutputs 2/2");
  each("WindowedOutput", true);
  each("HopOutput", false);
  return l;
}

TEST(FftEngine, ClientsSeeEveryStageInOrderLastChannelFirst)
{
  Log log;
  std::vector<std::unique_ptr<RecordingObj>> objs;
  std::vector<ProcessObj*> ptrs;
  for (int i = 0; i < 4; ++i)
  {
    objs.emplace_back(new RecordingObj(i, &log));
    ptrs.push_back(objs.back().get());
  }
  auto e = MakeEngine(ptrs);
  EXPECT_EQ(log, (Log{"Setup0", "Setup1", "Setup2", "Setup3"})) << "each channel sets its object up";
  RecordingProcess process(&log);
  e->AttachMultichannelProcess(&process);
  log.clear();
  e->Setup(kFrame, 4, 1, kRate);
  EXPECT_EQ(log, (Log{"Setup0", "Setup1", "Setup2", "Setup3", "mp.Setup"}));

  // One block of 2300 samples: one hop, whose hooks see the whole pending input.
  const Signal main = NoiseSignal(2300, 71);
  const Signal sc = NoiseSignal(2300, 81);
  log.clear();
  ChannelBuffers in = Slice(main, 0, 2300), scIn = Slice(sc, 0, 2300), out(2);
  e->ProcessBlock(&in, &scIn, &out);
  Log want = {"mp.HostInput 2/2", "HostInput0+", "HostInput1+"};
  for (const std::string& s : OneHopLog(true)) want.push_back(s);
  EXPECT_EQ(log, want);

  EXPECT_EQ(process.pendingSize, 2300);
  EXPECT_EQ(process.scPendingSize, 2300);
  EXPECT_EQ(process.pendingHead, std::vector<double>(main[0].begin(), main[0].begin() + kFrame));
  EXPECT_EQ(process.windowedHead, process.pendingHead) << "the window works on the channel's own copy";
  EXPECT_EQ(process.spectrumSize, kFrame);
  EXPECT_EQ(objs[0]->frameSize, kFrame);
  EXPECT_EQ(objs[0]->hopSize, kHop);
  // Main channel i sees side-chain channel i's buffers of the same hop.
  EXPECT_EQ(objs[0]->scFrameHead, sc[0][0]);
  EXPECT_EQ(objs[1]->scFrameHead, sc[1][0]);
  EXPECT_EQ(objs[0]->scSpectrum, e->ChannelSpectrum(2));
  EXPECT_EQ(objs[1]->scSpectrum, e->ChannelSpectrum(3));

  // Without side-chain blocks: OnHostInput gets null; the side-chain channels, 1788
  // samples short of a frame, sit the hop out, and the hooks get copies of what they hold.
  log.clear();
  ChannelBuffers in2 = Slice(NoiseSignal(512, 91), 0, 512), none;
  e->ProcessBlock(&in2, &none, &out);
  want = {"mp.HostInput 2/-", "HostInput0", "HostInput1"};
  for (const std::string& s : OneHopLog(false)) want.push_back(s);
  EXPECT_EQ(log, want);
  EXPECT_EQ(process.scPendingSize, 2300 - kHop);
}

// A process that lists only the hooks it overrides gets only those; one that lists none
// gets all of them as before, beside it.
TEST(FftEngine, BroadcastsReachOnlyTheHooksAProcessUses)
{
  struct SpectraOnly : public RecordingProcess
  {
    using RecordingProcess::RecordingProcess;
    unsigned HooksUsed() const override { return kHookWindowedFrames | kHookSpectra; }
  };
  Log narrowLog, fullLog;
  SpectraOnly narrow(&narrowLog);
  RecordingProcess full(&fullLog);
  auto e = MakeEngine();
  e->AttachMultichannelProcess(&narrow);
  e->AttachMultichannelProcess(&full);
  e->Setup(kFrame, 4, 1, kRate);
  narrowLog.clear();
  fullLog.clear();
  ChannelBuffers in = Slice(NoiseSignal(2048, 5), 0, 2048), sc = Slice(NoiseSignal(2048, 6), 0, 2048), out(2);
  e->ProcessBlock(&in, &sc, &out);
  EXPECT_EQ(narrowLog, (Log{"mp.WindowedFrames 2/2", "mp.Spectra 2/2"}));
  EXPECT_EQ(fullLog, (Log{"mp.HostInput 2/2", "mp.Frames 2/2", "mp.WindowedFrames 2/2", "mp.Spectra 2/2",
                          "mp.ProcessedSpectra 2/2", "mp.InverseFrames 2/2", "mp.WindowedOutputs 2/2"}));
}

// ---- what the clients' changes do ------------------------------------------------------

struct Tamper : public MultichannelProcess
{
  std::function<void(ChannelBufferRefs*, ChannelBuffers*)> hostInput;
  std::function<void(SpectrumRefs*, SpectrumCopies*)> spectra;
  bool scribble = false;

  void Restart() override {}
  void Setup(int, int, int, double) override {}
  void OnHostInput(ChannelBufferRefs* in, ChannelBuffers* sc) override
  {
    if (hostInput) hostInput(in, sc);
    Scribble(sc);
  }
  void OnFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Scribble(sc); }
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Scribble(sc); }
  void OnSpectra(SpectrumRefs* s, SpectrumCopies* sc) override
  {
    if (spectra) spectra(s, sc);
    ScribbleSpectra(sc);
  }
  void OnProcessedSpectra(SpectrumRefs*, SpectrumCopies* sc) override { ScribbleSpectra(sc); }
  void OnInverseFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Scribble(sc); }
  void OnWindowedOutputs(ChannelBufferRefs*, ChannelBuffers* sc) override { Scribble(sc); }

  void Scribble(ChannelBuffers* sc)
  {
    if (!scribble || !sc) return;
    for (auto& b : *sc)
    {
      for (int i = 0; i < b.GetSize(); ++i) b[i] = 1e3;
      b.Resize(7);
    }
  }
  void ScribbleSpectra(SpectrumCopies* sc)
  {
    if (!scribble || !sc) return;
    for (auto& s : *sc)
      for (int i = 0; i < s.GetSize(); ++i) s[i] = ComplexBin{1e3, -1e3};
  }
};

struct TamperCase
{
  const char* name;
  std::function<void(Tamper&)> configure;
  double factor; // output = factor x the untouched engine's output, bit for bit
};

TEST(FftEngine, ChangesToMainBuffersPersistAndToSideChainCopiesAreDropped)
{
  const TamperCase cases[] = {
    {"halve every main bin",
     [](Tamper& t) {
       t.spectra = [](SpectrumRefs* s, SpectrumCopies*) {
         for (auto* spectrum : *s)
           for (int k = 0; k < spectrum->GetSize(); ++k)
           {
             (*spectrum)[k].re *= 0.5;
             (*spectrum)[k].im *= 0.5;
           }
       };
     },
     0.5},
    {"double the main host input",
     [](Tamper& t) {
       t.hostInput = [](ChannelBufferRefs* in, ChannelBuffers*) {
         for (auto* b : *in)
           for (int i = 0; i < b->GetSize(); ++i) (*b)[i] *= 2.0;
       };
     },
     2.0},
    {"scribble over every side-chain copy", [](Tamper& t) { t.scribble = true; }, 1.0},
  };
  const int total = 16000;
  const Signal main = NoiseSignal(total, 101), sc = NoiseSignal(total, 111);
  auto plain = MakeEngine();
  const Signal reference = RunBlocks(*plain, main, sc, 512);

  for (const TamperCase& c : cases)
  {
    auto e = MakeEngine();
    Tamper tamper;
    c.configure(tamper);
    e->AttachMultichannelProcess(&tamper);
    e->Setup(kFrame, 4, 1, kRate);
    const Signal out = RunBlocks(*e, main, sc, 512);
    for (size_t ch = 0; ch < 2; ++ch)
      for (int t = 0; t < total; ++t)
        ASSERT_EQ(out[ch][size_t(t)], c.factor * reference[ch][size_t(t)]) << c.name << " t " << t;
    // The side-chain channels themselves are untouched.
    for (int ch = 2; ch < 4; ++ch)
    {
      ASSERT_EQ(e->ChannelInput(ch)->GetSize(), plain->ChannelInput(ch)->GetSize()) << c.name;
      ASSERT_EQ(0, std::memcmp(e->ChannelSpectrum(ch)->Get(), plain->ChannelSpectrum(ch)->Get(),
                               size_t(kFrame) * sizeof(ComplexBin)))
        << c.name;
    }
  }
}

// Digests every side-chain list it is handed (entry sizes and sample sums per stage); a
// reader promises not to change them, so the engine lends it the channels' own buffers.
struct SideChainDigest : public MultichannelProcess
{
  explicit SideChainDigest(bool reader) : mReader(reader) {}
  std::vector<double> seen;
  unsigned HooksUsed() const override { return kHookFrames | kHookWindowedFrames | kHookSpectra | kHookInverseFrames; }
  bool ChangesSideChainCopies() const override { return !mReader; }
  void Restart() override {}
  void Setup(int, int, int, double) override {}
  void OnFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Digest(sc); }
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Digest(sc); }
  void OnInverseFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Digest(sc); }
  void OnSpectra(SpectrumRefs*, SpectrumCopies* sc) override
  {
    for (const auto& s : *sc)
    {
      double sum = s.GetSize();
      for (int i = 0; i < s.GetSize(); ++i) sum += s[i].re + 3.0 * s[i].im;
      seen.push_back(sum);
    }
  }

private:
  void Digest(const ChannelBuffers* sc)
  {
    for (const auto& b : *sc)
    {
      double sum = b.GetSize();
      for (int i = 0; i < b.GetSize(); ++i) sum += b[i];
      seen.push_back(sum);
    }
  }
  bool mReader;
};

// Two engines alike but for their process: engines[0] feeds the copier, engines[1] the reader.
void MakeCopierAndReader(std::unique_ptr<FftProcessObj16> (&engines)[2], SideChainDigest& copier,
                         SideChainDigest& reader, int scChannels)
{
  for (int r = 0; r < 2; ++r)
  {
    engines[r].reset(new FftProcessObj16({}, 2, scChannels, kFrame, 4, kRate, 1));
    engines[r]->SelectAnalysisWindow(-1, 2);
    engines[r]->SelectSynthesisWindow(-1, 2);
    engines[r]->AttachMultichannelProcess(r ? &reader : &copier);
    engines[r]->Setup(kFrame, 4, 1, kRate);
  }
}

// Lending instead of copying changes nothing anyone sees: the lists' contents, the output
// and the side-chain channels afterwards, also with one side-chain channel behind both
// main channels (lent to the first entry, copied for the second).
TEST(FftEngine, ReadOnlyProcessesSeeTheSideChainListsACopierSees)
{
  FftProcessObj16::PrepareFft();
  const int total = 9000;
  for (int scChannels : {2, 1})
  {
    const Signal main = NoiseSignal(total, 121);
    Signal sc = NoiseSignal(total, 131);
    sc.resize(size_t(scChannels));
    std::unique_ptr<FftProcessObj16> engines[2];
    SideChainDigest copier(false), reader(true);
    MakeCopierAndReader(engines, copier, reader, scChannels);
    const Signal copied = RunBlocks(*engines[0], main, sc, 300);
    const Signal lent = RunBlocks(*engines[1], main, sc, 300);
    EXPECT_EQ(lent, copied) << scChannels;
    ASSERT_EQ(reader.seen.size(), size_t(8 * ((total - kFrame) / kHop + 1))) << "4 hooks x 2 entries a hop";
    EXPECT_EQ(reader.seen, copier.seen) << scChannels;
    auto values = [](const WDL_TypedBuf<double>* b) { return std::vector<double>(b->Get(), b->Get() + b->GetSize()); };
    for (int ch = 2; ch < 2 + scChannels; ++ch)
    {
      EXPECT_EQ(values(engines[1]->ChannelInput(ch)), values(engines[0]->ChannelInput(ch))) << scChannels;
      EXPECT_EQ(values(engines[1]->ChannelOutputFrame(ch)), values(engines[0]->ChannelOutputFrame(ch)));
      const WDL_TypedBuf<ComplexBin>& a = *engines[0]->ChannelSpectrum(ch);
      const WDL_TypedBuf<ComplexBin>& b = *engines[1]->ChannelSpectrum(ch);
      ASSERT_EQ(a.GetSize(), b.GetSize());
      EXPECT_EQ(0, std::memcmp(a.Get(), b.Get(), size_t(a.GetSize()) * sizeof(ComplexBin))) << scChannels;
    }
  }
}

// A reader that stops the side-chain's resynthesis mid-stream sees the inverse frames the
// side-chain last made, as a copier does: what the list held when the skipping began.
TEST(FftEngine, SkippingSideChainResynthesisMidStreamKeepsTheLastCopiesForReaders)
{
  FftProcessObj16::PrepareFft();
  const int total = 6000;
  for (int scChannels : {2, 1})
  {
    const Signal main = NoiseSignal(total, 161);
    Signal sc = NoiseSignal(total, 171);
    sc.resize(size_t(scChannels));
    std::unique_ptr<FftProcessObj16> engines[2];
    SideChainDigest copier(false), reader(true);
    MakeCopierAndReader(engines, copier, reader, scChannels);
    for (int r = 0; r < 2; ++r) RunBlocks(*engines[r], main, sc, 300);
    for (int r = 0; r < 2; ++r) engines[r]->SkipSideChainResynthesis(true);
    copier.seen.clear();
    reader.seen.clear();
    for (int r = 0; r < 2; ++r) RunBlocks(*engines[r], main, sc, 300);
    ASSERT_FALSE(copier.seen.empty());
    EXPECT_EQ(reader.seen, copier.seen) << scChannels;
  }
}

// Listens to every hook and changes nothing: the engine then runs every step on its own.
struct PassiveProcess : public MultichannelProcess
{
  void Restart() override {}
  void Setup(int, int, int, double) override {}
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers*) override {}
  void OnSpectra(SpectrumRefs*, SpectrumCopies*) override {}
};

// Without hooks the engine cuts and windows in one pass, and windows and overlap-adds in
// one pass; over the settings that shape those steps, output and buffers stay the same
// bit for bit as with every step on its own.
TEST(FftEngine, StepsRunTogetherGiveWhatTheSeparateStepsGive)
{
  FftProcessObj16::PrepareFft();
  const struct
  {
    const char* name;
    int analysis, synthesis, overlap, oversampling;
    bool levelRestore, bypassInverse;
  } cases[] = {
    {"Hann power, overlap 4", 2, 2, 4, 1, false, false},
    {"Hann analysis, flat synthesis, level restore", 1, 0, 4, 1, true, false},
    {"flat analysis, Hann synthesis, overlap 2", 0, 1, 2, 1, false, false},
    {"zero padding x 2", 1, 1, 4, 2, false, false},
    {"no inverse transform", 1, 1, 4, 1, false, true},
  };
  const int total = 7000;
  const Signal main = NoiseSignal(total, 141), sc = NoiseSignal(total, 151);
  for (const auto& c : cases)
  {
    std::unique_ptr<FftProcessObj16> engines[2];
    PassiveProcess passive;
    for (int r = 0; r < 2; ++r)
    {
      engines[r].reset(new FftProcessObj16({}, 2, 2, 512, c.overlap, kRate, c.oversampling));
      engines[r]->SelectAnalysisWindow(-1, c.analysis);
      engines[r]->SelectSynthesisWindow(-1, c.synthesis);
      engines[r]->EnableLevelRestore(-1, c.levelRestore);
      engines[r]->BypassInverseFft(-1, c.bypassInverse);
      engines[r]->SelectRealTransforms(-1, true);
      if (r) engines[r]->AttachMultichannelProcess(&passive);
      engines[r]->Setup(512, c.overlap, c.oversampling, kRate);
    }
    EXPECT_EQ(RunBlocks(*engines[1], main, sc, 333), RunBlocks(*engines[0], main, sc, 333)) << c.name;
    for (int ch = 0; ch < 4; ++ch)
    {
      const WDL_TypedBuf<double>& a = *engines[0]->ChannelOutputFrame(ch);
      const WDL_TypedBuf<double>& b = *engines[1]->ChannelOutputFrame(ch);
      ASSERT_EQ(a.GetSize(), b.GetSize()) << c.name;
      EXPECT_EQ(0, std::memcmp(a.Get(), b.Get(), size_t(a.GetSize()) * sizeof(double))) << c.name << " channel " << ch;
    }
  }
}

// ---- memory over a long run --------------------------------------------------------------

// What grows when the engine allocates: the allocations this thread made while counted.
long HeapMark()
{
  return testhost::AllocationCounter::Count().load();
}

class InspectableEngine : public FftProcessObj16
{
public:
  InspectableEngine() : FftProcessObj16({}, 2, 2, kFrame, 4, kRate, 1)
  {
    SelectAnalysisWindow(-1, 2);
    SelectSynthesisWindow(-1, 2);
  }
  const ProcessObjChannel& Channel(int i) const { return *channels[size_t(i)]; }
};

// Reads every side-chain copy, as the analyser does.
struct SideChainReader : public MultichannelProcess
{
  double sum = 0.0;
  void Restart() override {}
  void Setup(int, int, int, double) override {}
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { sum += (*sc)[0].Get()[0]; }
  void OnSpectra(SpectrumRefs*, SpectrumCopies* sc) override { sum += (*sc)[1].Get()[1].re; }
};

struct Footprint
{
  std::vector<int> sizes, allocated;
  bool operator==(const Footprint& o) const { return sizes == o.sizes && allocated == o.allocated; }
};

Footprint Measure(const InspectableEngine& e)
{
  Footprint f;
  for (int i = 0; i < 4; ++i)
  {
    const ProcessObjChannel& c = e.Channel(i);
    for (const WDL_TypedBuf<double>* b : {&c.Input(), &c.ReadyOutput(), &c.OverlapAdd(), &c.Frame(), &c.OutputFrame()})
    {
      f.sizes.push_back(b->GetSize());
      f.allocated.push_back(b->Heap().GetAllocated());
    }
  }
  return f;
}

// Ten minutes of stereo audio with the side-chain connected, in blocks of 512 (a multiple
// of the hop, so every block leaves the channels in the same state): after the first
// seconds neither the engine's buffers grow nor does anything allocate.
TEST(FftEngine, MemoryStaysFlatOverTenMinutesWithTheSideChainConnected)
{
  FftProcessObj16::PrepareFft();
  InspectableEngine e;
  SideChainReader reader;
  e.AttachMultichannelProcess(&reader);
  e.Setup(kFrame, 4, 1, kRate);

  const int block = 512;
  const Signal main = NoiseSignal(block * 16, 201), sc = NoiseSignal(block * 16, 211);
  std::vector<ChannelBuffers> mains, scs;
  for (int b = 0; b < 16; ++b)
  {
    mains.push_back(Slice(main, size_t(b * block), block));
    scs.push_back(Slice(sc, size_t(b * block), block));
  }
  ChannelBuffers out(2);
  for (auto& o : out) o.Resize(block);

  const long blocksPerMinute = long(kRate * 60 / block);
  auto runBlocks = [&](long count) {
    for (long b = 0; b < count; ++b) e.ProcessBlock(&mains[size_t(b % 16)], &scs[size_t(b % 16)], &out);
  };
  runBlocks(blocksPerMinute / 6); // ten seconds to reach the working sizes
  const Footprint settled = Measure(e);
  const testhost::CountedStretch counted;
  {
    const long before = HeapMark();
    WDL_TypedBuf<double> probe;
    testhost::KeepAllocation(probe.Resize(10));
    ASSERT_GT(HeapMark(), before) << "the allocation counter sees sample buffers";
  }
  // Ten-second stretches, so that a buffer that does grow fails fast instead of slowly
  // copying itself into hundreds of megabytes.
  long grown = 0;
  for (int stretch = 0; stretch < 60; ++stretch)
  {
    const long mark = HeapMark();
    runBlocks(blocksPerMinute / 6);
    grown += HeapMark() - mark;
    ASSERT_TRUE(Measure(e) == settled) << "after " << (stretch + 1) * 10 << " s";
  }
  EXPECT_EQ(grown, 0) << "no allocation in the steady state";
  for (int i = 2; i < 4; ++i) EXPECT_EQ(e.Channel(i).ReadyOutput().GetSize(), 0) << "nobody reads the side-chain output";
  EXPECT_LE(e.Channel(0).Input().GetSize(), kFrame + block);
  EXPECT_LE(e.Channel(0).ReadyOutput().GetSize(), kHop + block);
}

// With one output buffer for two main channels, the second channel's output is still
// taken from its queue, which stays as short as the first one's.
TEST(FftEngine, MainChannelWithoutAnOutputBufferDoesNotPileUpOutput)
{
  FftProcessObj16::PrepareFft();
  InspectableEngine e;
  const int block = 300;
  const Signal main = NoiseSignal(block, 301);
  ChannelBuffers in = Slice(main, 0, block), sc, out(1);
  out[0].Resize(block);
  for (int b = 0; b < 2000; ++b) e.ProcessBlock(&in, &sc, &out);
  EXPECT_EQ(e.Channel(1).ReadyOutput().GetSize(), e.Channel(0).ReadyOutput().GetSize());
  EXPECT_LE(e.Channel(1).ReadyOutput().GetSize(), kHop + block);
}
} // namespace
