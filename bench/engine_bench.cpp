// Cost of the overlap-add engine as the plug-in runs it: two main and two side-chain
// channels, frame 2048, overlap 4 (hop 512), Hann windows, one attached client that
// touches every main bin and reads the side-chain copies as the analyser does.
//
//   BM_EngineHop           one hop (a host block of 512 samples)
//   BM_EngineOneSecond     one second of 44.1 kHz audio in host blocks of the given size;
//                          core_percent = CPU time per audio time in % (goal <= 5)
//   BM_EngineWorstBlock    per-block times over ten seconds of audio, five runs:
//                          worst_over_mean is the worst block against the mean in the
//                          quietest run (a busy machine preempts single blocks at random),
//                          worst_over_mean_any the same over all runs (goal <= 3 for
//                          blocks that each run the same number of hops; blocks shorter
//                          than the hop pay a whole hop in one block of several)
#include "dsp/FftProcessObj16.h"
#include "dsp/MultichannelProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kFrame = 2048;
constexpr double kRate = 44100.0;

// Per-bin work of the analyser's kind: a magnitude per bin of every channel, and a gain
// applied to the main bins.
class BinClient : public MultichannelProcess
{
public:
  void Restart() override {}
  void Setup(int, int, int, double) override {}
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { mSink += (*sc)[0].Get()[0]; }
  void OnSpectra(SpectrumRefs* spectra, SpectrumCopies* sc) override
  {
    for (size_t c = 0; c < spectra->size(); ++c)
    {
      ComplexBin* s = (*spectra)[c]->Get();
      const ComplexBin* r = (*sc)[c].Get();
      const int n = (*spectra)[c]->GetSize();
      double level = 0.0;
      for (int k = 0; k < n; ++k) level += std::sqrt(s[k].re * s[k].re + s[k].im * s[k].im) - std::fabs(r[k].re);
      const double g = 1.0 / (1.0 + 1e-9 * std::fabs(level));
      for (int k = 0; k < n; ++k)
      {
        s[k].re *= g;
        s[k].im *= g;
      }
    }
  }
  double mSink = 0.0;
};

struct Rig
{
  std::unique_ptr<FftProcessObj16> engine;
  BinClient client;
  std::vector<ChannelBuffers> mains, scs;
  ChannelBuffers out;
  size_t next = 0;

  explicit Rig(int block)
  {
    FftProcessObj16::PrepareFft();
    engine.reset(new FftProcessObj16({}, 2, 2, kFrame, 4, kRate, 1));
    engine->SelectAnalysisWindow(-1, 2);
    engine->SelectSynthesisWindow(-1, 2);
    engine->EnableLevelRestore(-1, false);
    engine->AttachMultichannelProcess(&client);
    engine->Setup(kFrame, 4, 1, kRate);

    uint64_t s = 12345;
    auto noise = [&s]() {
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      return double(s >> 11) / double(1ull << 53) * 2.0 - 1.0;
    };
    for (int b = 0; b < 32; ++b)
    {
      ChannelBuffers m(2), c(2);
      for (int ch = 0; ch < 2; ++ch)
      {
        m[size_t(ch)].Resize(block);
        c[size_t(ch)].Resize(block);
        for (int i = 0; i < block; ++i)
        {
          m[size_t(ch)][i] = noise();
          c[size_t(ch)][i] = 0.5 * noise();
        }
      }
      mains.push_back(m);
      scs.push_back(c);
    }
    out.resize(2);
    for (auto& o : out) o.Resize(block);
    // Past the latency and the first growth of every buffer.
    for (int i = 0; i < int(3 * kRate) / block; ++i) Block();
  }

  void Block()
  {
    engine->ProcessBlock(&mains[next], &scs[next], &out);
    next = (next + 1) % mains.size();
  }
};

void BM_EngineHop(benchmark::State& state)
{
  Rig rig(512);
  for (auto _ : state)
  {
    rig.Block();
    benchmark::DoNotOptimize(rig.out[0].Get());
  }
}
BENCHMARK(BM_EngineHop)->Unit(benchmark::kMicrosecond);

void BM_EngineOneSecond(benchmark::State& state)
{
  const int block = int(state.range(0));
  Rig rig(block);
  const int blocks = int(std::ceil(kRate / block));
  for (auto _ : state)
  {
    for (int b = 0; b < blocks; ++b) rig.Block();
    benchmark::DoNotOptimize(rig.out[0].Get());
  }
  // CPU time over audio time, in percent of one core: rate inverted, per 1/100 second.
  state.counters["core_percent"] = benchmark::Counter(double(blocks) * block / kRate / 100.0,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineOneSecond)->Arg(64)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_EngineWorstBlock(benchmark::State& state)
{
  const int block = int(state.range(0));
  Rig rig(block);
  const int blocks = int(10 * kRate) / block;
  std::vector<double> times(static_cast<size_t>(blocks));
  double worstRatio = 1e300, worstRatioAny = 0.0, meanUs = 0.0, worstUs = 0.0;
  for (auto _ : state)
  {
    for (int b = 0; b < blocks; ++b)
    {
      const auto t0 = std::chrono::steady_clock::now();
      rig.Block();
      const auto t1 = std::chrono::steady_clock::now();
      times[size_t(b)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
    double sum = 0.0;
    for (double t : times) sum += t;
    const double mean = sum / blocks;
    const double worst = *std::max_element(times.begin(), times.end());
    worstRatio = std::min(worstRatio, worst / mean);
    worstRatioAny = std::max(worstRatioAny, worst / mean);
    meanUs = mean;
    worstUs = std::max(worstUs, worst);
  }
  state.counters["mean_us"] = meanUs;
  state.counters["worst_us"] = worstUs;
  state.counters["worst_over_mean"] = worstRatio;
  state.counters["worst_over_mean_any"] = worstRatioAny;
}
BENCHMARK(BM_EngineWorstBlock)->Arg(512)->Arg(1024)->Arg(64)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
