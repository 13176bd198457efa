// Cost of the whole plug-in against its parts, in one run: one second of 44.1 kHz stereo
// audio with a stereo side-chain in host blocks of 512 samples.
//
//   BM_PluginOneSecond  the plug-in through its double process callback (mutex, host
//                       buffers, restart fade, engine, gain analyser, "Gain" store)
//   BM_EngineOneSecond  the FFT engine alone with the plug-in's settings, no client
//   BM_FftwOneSecond    FFTW doing the engine's transforms for the same audio: per hop
//                       (86.1 per second) four forward and four inverse complex 2048-point
//                       transforms
//
// core_percent is CPU time per second of audio in % (goal <= 5). The summary after the
// table gives the plug-in's cost as a ratio against the engine alone and against FFTW.
#include "dsp/FftProcessObj16.h"
#include "framework/IPlugVST.h"
#include "framework/PluginCreation.h"
#include "plugin/Vorandel.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kFrame = 2048;
constexpr int kHop = 512;
constexpr int kBlock = 512;
constexpr int kRate = 44100;

// A host that answers only the version query: no transport, no automation.
intptr_t QuietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

IPlugVST* MakeVorandel(audioMasterCallback hostCallback)
{
  return new Vorandel(hostCallback);
}

// Noise blocks, cycled: main, and a side-chain at a different level.
struct Signal
{
  static constexpr int kBlocks = 16;
  std::vector<double> data[4][kBlocks];

  Signal()
  {
    uint64_t s = 12345;
    for (int ch = 0; ch < 4; ++ch)
      for (int b = 0; b < kBlocks; ++b)
      {
        data[ch][b].resize(kBlock);
        for (double& x : data[ch][b])
        {
          s = s * 6364136223846793005ull + 1442695040888963407ull;
          x = (double(s >> 11) / double(1ull << 53) - 0.5) * (ch < 2 ? 0.8 : 0.3);
        }
      }
  }
};

// The block lengths of one second: 86 blocks of 512 and one of 68.
template <typename F>
void OneSecond(F&& block)
{
  int left = kRate, b = 0;
  while (left > 0)
  {
    const int n = left < kBlock ? left : kBlock;
    block(b++ % Signal::kBlocks, n);
    left -= n;
  }
}

double ThreadCpuSeconds()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Runs one second of audio per iteration and reports the CPU time per audio time in %.
template <typename F>
void TimeSeconds(benchmark::State& state, F&& oneSecond)
{
  const double start = ThreadCpuSeconds();
  for (auto _ : state) oneSecond();
  const double cpu = ThreadCpuSeconds() - start;
  if (state.iterations() > 0) state.counters["core_percent"] = 100.0 * cpu / double(state.iterations());
}

void BM_PluginOneSecond(benchmark::State& state)
{
  Signal sig;
  AEffect* effect = CreatePluginInstance(&QuietHost, &MakeVorandel);
  if (!effect)
  {
    state.SkipWithError("the plug-in was not created");
    return;
  }
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(kRate));
  effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.f);
  effect->setParameter(effect, 0, 0.25f); // "Threshold" -90 dB: a realistic mix of counted bins

  std::vector<double> out[2];
  for (auto& o : out) o.resize(kBlock);
  double* ins[4];
  double* outs[2] = {out[0].data(), out[1].data()};
  auto block = [&](int b, int n) {
    for (int ch = 0; ch < 4; ++ch) ins[ch] = sig.data[ch][b].data();
    effect->processDoubleReplacing(effect, ins, outs, n);
  };
  for (int i = 0; i < 3; ++i) OneSecond(block); // past the latency and every buffer's growth
  TimeSeconds(state, [&] {
    OneSecond(block);
    benchmark::DoNotOptimize(out[0].data());
  });
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.f);
}
BENCHMARK(BM_PluginOneSecond)->Unit(benchmark::kMillisecond);

void BM_EngineOneSecond(benchmark::State& state)
{
  Signal sig;
  FftProcessObj16::PrepareFft();
  FftProcessObj16 engine({}, 2, 2, kFrame, 4, double(kRate), 1);
  engine.SelectAnalysisWindow(-1, 2);
  engine.SelectSynthesisWindow(-1, 2);
  engine.EnableLevelRestore(-1, false);
  engine.Setup(kFrame, 4, 1, double(kRate));

  // The block lists as the plug-in hands them over, one set per block length.
  std::map<int, std::vector<ChannelBuffers>> mains, scs;
  for (int n : {kBlock, kRate % kBlock})
    for (int b = 0; b < Signal::kBlocks; ++b)
    {
      ChannelBuffers m(2), s(2);
      for (int ch = 0; ch < 2; ++ch)
      {
        m[size_t(ch)].Set(sig.data[ch][b].data(), n);
        s[size_t(ch)].Set(sig.data[ch + 2][b].data(), n);
      }
      mains[n].push_back(m);
      scs[n].push_back(s);
    }
  ChannelBuffers out(2);
  auto block = [&](int b, int n) {
    for (auto& o : out) o.Resize(n);
    engine.ProcessBlock(&mains[n][size_t(b)], &scs[n][size_t(b)], &out);
  };
  for (int i = 0; i < 3; ++i) OneSecond(block);
  TimeSeconds(state, [&] {
    OneSecond(block);
    benchmark::DoNotOptimize(out[0].Get());
  });
}
BENCHMARK(BM_EngineOneSecond)->Unit(benchmark::kMillisecond);

void BM_FftwOneSecond(benchmark::State& state)
{
  Signal sig;
  // Out of place, the input never changes: frame -> spectrum -> frame.
  fftw_complex* x = fftw_alloc_complex(kFrame);
  fftw_complex* y = fftw_alloc_complex(kFrame);
  fftw_complex* z = fftw_alloc_complex(kFrame);
  fftw_plan forward = fftw_plan_dft_1d(kFrame, x, y, FFTW_FORWARD, FFTW_MEASURE);
  fftw_plan inverse = fftw_plan_dft_1d(kFrame, y, z, FFTW_BACKWARD, FFTW_MEASURE);
  for (int i = 0; i < kFrame; ++i)
  {
    x[i][0] = sig.data[0][(i / kBlock) % Signal::kBlocks][size_t(i % kBlock)];
    x[i][1] = 0.0;
  }
  // Hops per second, counted as the engine runs them over consecutive seconds.
  const double hopsPerSecond = double(kRate) / kHop;
  int64_t hopsDone = 0;
  double hopsDue = 0.0;
  TimeSeconds(state, [&] {
    hopsDue += hopsPerSecond;
    while (double(hopsDone) < hopsDue)
    {
      for (int ch = 0; ch < 4; ++ch)
      {
        fftw_execute(forward);
        fftw_execute(inverse);
      }
      ++hopsDone;
    }
    benchmark::DoNotOptimize(z[0][0]);
  });
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  fftw_free(x);
  fftw_free(y);
  fftw_free(z);
}
BENCHMARK(BM_FftwOneSecond)->Unit(benchmark::kMillisecond);

// The console table, then the ratios of the plug-in's CPU time to its parts'.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) mCpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override
  {
    ConsoleReporter::Finalize();
    const auto plugin = mCpu.find("BM_PluginOneSecond");
    if (plugin == mCpu.end()) return;
    for (const char* part : {"BM_EngineOneSecond", "BM_FftwOneSecond"})
    {
      const auto p = mCpu.find(part);
      if (p != mCpu.end() && p->second > 0.0)
        std::printf("plug-in / %s: %.2f\n", part + 3, plugin->second / p->second);
    }
    std::printf("plug-in: %.2f %% of one core at 44.1 kHz (goal <= 5)\n", plugin->second / 10.0);
  }

private:
  std::map<std::string, double> mCpu; // milliseconds per second of audio
};
} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
