// Cost of one hop of the plug-in side by side with what it is measured against, all in
// one run: 512 samples of stereo main and stereo side-chain at 44.1 kHz.
//
//   BM_Vorandel/<mode>/<callback>/<block>  the built bundle's .so loaded through its
//                          entry point, as a host loads it; one iteration is one hop
//                          (one block of 512 or eight of 64), write or read mode, the
//                          double or the float callback
//   BM_FftwFloor           FFTW doing the transforms a hop of the plug-in needed before
//                          its fast path: four forward and four inverse complex
//                          2048-point transforms (the floor the goal is written against)
//   BM_FftwRealFloor       the least a hop needs: four real forward transforms of 2048
//                          samples and the two real inverse ones of the main channels
//   BM_LspPeer             Debian's LSP side-chain compressor (sc-compressor-stereo, the
//                          broadband tool users would load instead), 4 in and 2 out, one
//                          block of 512 samples per iteration
//   BM_VorandelSixtySeconds  60 s of audio in blocks of 512 (write mode, double): the
//                          worst block and the 99.9th percentile against the mean, and
//                          allocations per block; BM_LspPeerSixtySeconds the same for the peer
//
// The summary after the table gives each configuration's cost per hop against the peer
// and the floor (with --benchmark_repetitions, the quickest repetition of each); the goals
// are <= 1.0 and <= 2.0, the worst block <= 2x the mean and no allocation.
#include "bench/RunWithReporter.h"
#include "tests/host/AllocationCounter.h"
#include "tests/host/VstHost.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kFrame = 2048;
constexpr int kHop = 512;
constexpr double kRate = 44100.0;
constexpr const char* kPeerPath = "/usr/lib/vst/lsp-plugins/sc-compressor-stereo.so";

// Noise blocks of one hop, cycled: main, and a side-chain at a lower level.
struct Signal
{
  static constexpr int kHops = 16;
  std::vector<double> data[4][kHops];
  std::vector<float> single[4][kHops];

  Signal()
  {
    uint64_t s = 12345;
    for (int ch = 0; ch < 4; ++ch)
      for (int h = 0; h < kHops; ++h)
      {
        data[ch][h].resize(kHop);
        for (double& x : data[ch][h])
        {
          s = s * 6364136223846793005ull + 1442695040888963407ull;
          x = (double(s >> 11) / double(1ull << 53) - 0.5) * (ch < 2 ? 0.8 : 0.3);
        }
        single[ch][h].assign(data[ch][h].begin(), data[ch][h].end());
      }
  }
};

double ThreadCpuSeconds()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// A loaded, opened and resumed plug-in and the pointers of one hop's blocks.
class Rig
{
public:
  Rig(const char* path, int block) : mBlock(block)
  {
    if (!mHost.Load(path)) return;
    mHost.Open(kRate, block);
    mHost.Resume();
    mReady = true;
  }

  bool Ready() const { return mReady; }
  testhost::VstHost& Host() { return mHost; }

  // One hop of audio in blocks of the rig's size, straight into the callback (the host's
  // guard checks stay out of the time).
  void Hop(bool useFloat)
  {
    AEffect* e = mHost.Effect();
    const int ins = std::min(e->numInputs, 4);
    for (int at = 0; at < kHop; at += mBlock)
    {
      if (useFloat)
      {
        float* in[4];
        float* out[2] = {mFloatOut[0] + at, mFloatOut[1] + at};
        for (int ch = 0; ch < ins; ++ch) in[ch] = mSignal.single[ch][mNext].data() + at;
        e->processReplacing(e, in, out, mBlock);
      }
      else
      {
        double* in[4];
        double* out[2] = {mDoubleOut[0] + at, mDoubleOut[1] + at};
        for (int ch = 0; ch < ins; ++ch) in[ch] = mSignal.data[ch][mNext].data() + at;
        e->processDoubleReplacing(e, in, out, mBlock);
      }
    }
    mNext = (mNext + 1) % Signal::kHops;
  }

  // Past the latency and every buffer's first growth.
  void WarmUp(bool useFloat)
  {
    for (int h = 0; h < int(3 * kRate) / kHop; ++h) Hop(useFloat);
  }

private:
  testhost::VstHost mHost;
  Signal mSignal;
  int mBlock;
  int mNext = 0;
  bool mReady = false;
  float mFloatOut[2][kHop] = {};
  double mDoubleOut[2][kHop] = {};
};

enum Mode
{
  kWrite = 0,
  kRead = 1
};

void BM_Vorandel(benchmark::State& state)
{
  const bool read = state.range(0) == kRead;
  const bool useFloat = state.range(1) != 0;
  const int block = int(state.range(2));
  Rig rig(VORANDEL_PLUGIN_PATH, block);
  if (!rig.Ready())
  {
    state.SkipWithError(rig.Host().Error().c_str());
    return;
  }
  rig.Host().SetParam(0, 0.25f); // "Threshold" -90 dB: a realistic mix of counted bins
  if (read)
  {
    rig.Host().SetParam(4, 1.0f);  // "Mode" read
    rig.Host().SetParam(5, 0.25f); // "Gain" -6 dB
  }
  rig.WarmUp(useFloat);
  for (auto _ : state) rig.Hop(useFloat);
  state.SetLabel(std::string(read ? "read" : "write") + (useFloat ? " float" : " double") + " blocks of " +
                 std::to_string(block));
}
BENCHMARK(BM_Vorandel)
  ->ArgNames({"mode", "float", "block"})
  ->ArgsProduct({{kWrite, kRead}, {0, 1}, {512, 64}})
  ->Unit(benchmark::kMicrosecond);

void BM_FftwFloor(benchmark::State& state)
{
  // Out of place, the input never changes: frame -> spectrum -> frame.
  fftw_complex* x = fftw_alloc_complex(kFrame);
  fftw_complex* y = fftw_alloc_complex(kFrame);
  fftw_complex* z = fftw_alloc_complex(kFrame);
  fftw_plan forward = fftw_plan_dft_1d(kFrame, x, y, FFTW_FORWARD, FFTW_MEASURE);
  fftw_plan inverse = fftw_plan_dft_1d(kFrame, y, z, FFTW_BACKWARD, FFTW_MEASURE);
  Signal sig;
  for (int i = 0; i < kFrame; ++i)
  {
    x[i][0] = sig.data[0][size_t(i / kHop)][size_t(i % kHop)];
    x[i][1] = 0.0;
  }
  for (auto _ : state)
  {
    for (int ch = 0; ch < 4; ++ch)
    {
      fftw_execute(forward);
      fftw_execute(inverse);
    }
    benchmark::DoNotOptimize(z[0][0]);
  }
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  fftw_free(x);
  fftw_free(y);
  fftw_free(z);
}
BENCHMARK(BM_FftwFloor)->Unit(benchmark::kMicrosecond);

void BM_FftwRealFloor(benchmark::State& state)
{
  double* x = fftw_alloc_real(kFrame);
  fftw_complex* y = fftw_alloc_complex(kFrame / 2 + 1);
  fftw_complex* w = fftw_alloc_complex(kFrame / 2 + 1);
  double* z = fftw_alloc_real(kFrame);
  fftw_plan forward = fftw_plan_dft_r2c_1d(kFrame, x, y, FFTW_MEASURE);
  // The inverse destroys its input, so it reads a copy of the spectrum (16 KiB, counted).
  fftw_plan inverse = fftw_plan_dft_c2r_1d(kFrame, w, z, FFTW_MEASURE);
  Signal sig;
  for (int i = 0; i < kFrame; ++i) x[i] = sig.data[0][size_t(i / kHop)][size_t(i % kHop)];
  for (auto _ : state)
  {
    for (int ch = 0; ch < 4; ++ch) fftw_execute(forward);
    for (int ch = 0; ch < 2; ++ch)
    {
      std::memcpy(w, y, sizeof(fftw_complex) * (kFrame / 2 + 1));
      fftw_execute(inverse);
    }
    benchmark::DoNotOptimize(z[0]);
  }
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  fftw_free(x);
  fftw_free(y);
  fftw_free(w);
  fftw_free(z);
}
BENCHMARK(BM_FftwRealFloor)->Unit(benchmark::kMicrosecond);

void BM_LspPeer(benchmark::State& state)
{
  Rig rig(kPeerPath, kHop);
  if (!rig.Ready())
  {
    state.SkipWithError(("the peer did not load (apt-get install lsp-plugins-vst): " + rig.Host().Error()).c_str());
    return;
  }
  const AEffect* e = rig.Host().Effect();
  if (e->numInputs != 4 || e->numOutputs != 2)
  {
    state.SkipWithError("the peer does not have 4 inputs and 2 outputs");
    return;
  }
  rig.WarmUp(true);
  for (auto _ : state) rig.Hop(true);
}
BENCHMARK(BM_LspPeer)->Unit(benchmark::kMicrosecond);

// 60 s of audio in blocks of 512 through a loaded rig: the worst block and the 99.9th
// percentile against the mean, and allocations per block. The peer runs the same way, so
// what a shared machine adds to single blocks shows beside ours.
void SixtySeconds(benchmark::State& state, Rig& rig, bool useFloat)
{
  rig.WarmUp(useFloat);
  const int blocks = int(60 * kRate) / kHop;
  std::vector<double> times(size_t(blocks), 0.0);
  double worstOverMean = 0.0, p999OverMean = 0.0;
  long allocations = 0;
  for (auto _ : state)
  {
    testhost::AllocationCounter::Count() = 0;
    for (int b = 0; b < blocks; ++b)
    {
      const double t0 = ThreadCpuSeconds();
      testhost::AllocationCounter::Armed() = true;
      rig.Hop(useFloat);
      testhost::AllocationCounter::Armed() = false;
      times[size_t(b)] = ThreadCpuSeconds() - t0;
    }
    allocations += testhost::AllocationCounter::Count();
    double sum = 0.0;
    for (double t : times) sum += t;
    const double mean = sum / blocks;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    worstOverMean = std::max(worstOverMean, sorted.back() / mean);
    p999OverMean = std::max(p999OverMean, sorted[sorted.size() * 999 / 1000] / mean);
  }
  state.counters["worst_over_mean"] = worstOverMean;
  state.counters["p999_over_mean"] = p999OverMean;
  state.counters["allocations_per_block"] = double(allocations) / (double(blocks) * double(state.iterations()));
}

void BM_VorandelSixtySeconds(benchmark::State& state)
{
  Rig rig(VORANDEL_PLUGIN_PATH, kHop);
  if (!rig.Ready())
  {
    state.SkipWithError(rig.Host().Error().c_str());
    return;
  }
  rig.Host().SetParam(0, 0.25f);
  SixtySeconds(state, rig, false);
}
BENCHMARK(BM_VorandelSixtySeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LspPeerSixtySeconds(benchmark::State& state)
{
  Rig rig(kPeerPath, kHop);
  if (!rig.Ready())
  {
    state.SkipWithError(rig.Host().Error().c_str());
    return;
  }
  SixtySeconds(state, rig, true);
}
BENCHMARK(BM_LspPeerSixtySeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

// The console table, then every configuration's cost per hop against the peer and floor.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    // With repetitions, the quickest: a shared machine only ever adds time.
    for (const Run& r : runs)
    {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      const auto it = mUs.find(name);
      if (it == mUs.end() || r.GetAdjustedCPUTime() < it->second.first)
        mUs[name] = {r.GetAdjustedCPUTime(), r.report_label};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override
  {
    ConsoleReporter::Finalize();
    const double peer = Find("BM_LspPeer");
    const double floor = Find("BM_FftwFloor");
    const double realFloor = Find("BM_FftwRealFloor");
    std::printf("\nper hop (512 samples)          us     / peer  / floor  / real floor\n");
    std::printf("%-28s %7.2f\n", "LSP sc-compressor-stereo", peer);
    std::printf("%-28s %7.2f\n", "FFTW floor (4+4 complex)", floor);
    std::printf("%-28s %7.2f\n", "FFTW real floor (4+2 real)", realFloor);
    for (const auto& entry : mUs)
    {
      if (entry.first.rfind("BM_Vorandel/", 0) != 0) continue;
      const double us = entry.second.first;
      std::printf("%-28s %7.2f  %6.2f  %6.2f  %6.2f\n", entry.second.second.c_str(), us, Ratio(us, peer),
                  Ratio(us, floor), Ratio(us, realFloor));
    }
    std::printf("goals: / peer <= 1.0, / floor <= 2.0; worst block <= 2x the mean; 0 allocations per block\n");
  }

private:
  double Find(const std::string& name) const
  {
    const auto it = mUs.find(name);
    return it == mUs.end() ? 0.0 : it->second.first;
  }
  static double Ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

  std::map<std::string, std::pair<double, std::string>> mUs; // microseconds per iteration, label
};
} // namespace

int main(int argc, char** argv)
{
  RatioReporter reporter;
  return RunWithReporter(argc, argv, reporter);
}
