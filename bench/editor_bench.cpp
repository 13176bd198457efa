// The plug-in with its editor open and drawing at 25 frames a second under the display's
// OpenGL (Mesa's llvmpipe under Xvfb), audio running on another thread at the pace of a
// host: how long a block waits for the plug-in mutex, and what the editor costs on its
// thread. "frame under mutex" holds the plug-in mutex across each whole editor frame, as a
// graph that draws with the mutex held would, for comparison.
//
// Needs an X display (DISPLAY); without one the benchmark reports an error and skips.
#include "framework/IPlugBase.h"
#include "platform/window/HostWindow.h"
#include "tests/plugin/InProcessVorandel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512; // 11.6 ms
constexpr double kSeconds = 4.0;
constexpr int kFrameMs = 40; // the editor's 25 frames a second

double ThreadCpuSeconds()
{
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_EditorDrawingBesideAudio(benchmark::State& state)
{
  const bool frameUnderMutex = state.range(0) != 0;
  if (!HostDisplayAvailable())
  {
    state.SkipWithError("no X display");
    return;
  }
  double worstWaitUs = 0.0, editorCpuMsPerSecond = 0.0, frames = 0.0, blocks = 0.0, meanWaitUs = 0.0;
  for (auto _ : state)
  {
    Vorandel* plug = nullptr;
    AEffect* e = inprocess::CreateVorandel(&plug);
    if (!e)
    {
      state.SkipWithError("the plug-in cannot be made");
      return;
    }
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, float(kRate));
    e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.f);
    HostWindow window;
    if (!window.Create(456, 660, "editor benchmark") ||
        e->dispatcher(e, effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId()), 0.f) != 1)
    {
      state.SkipWithError("the editor does not open");
      e->dispatcher(e, effClose, 0, 0, nullptr, 0.f);
      return;
    }

    std::atomic<bool> stop{false};
    // Written by the audio thread only, sized before it starts.
    std::vector<double> waitsUs(size_t(2.0 * kSeconds * kRate / kBlock) + 16, 0.0);
    size_t waited = 0;
    std::thread audio([&] {
      std::vector<double> in[4], out[2];
      for (auto& b : in) b.assign(kBlock, 0.0);
      for (auto& b : out) b.assign(kBlock, 0.0);
      double* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
      double* outs[2] = {out[0].data(), out[1].data()};
      auto next = std::chrono::steady_clock::now();
      for (int64_t t = 0; !stop.load(); t += kBlock)
      {
        for (int i = 0; i < kBlock; ++i)
        {
          const double s = 0.3 * std::sin(6.283185307179586 * 1000.0 * double(t + i) / kRate);
          in[0][size_t(i)] = in[1][size_t(i)] = s;
          in[2][size_t(i)] = in[3][size_t(i)] = 0.5 * s;
        }
        const auto t0 = std::chrono::steady_clock::now();
        plug->GetMutex().Enter(); // the block's own acquisition; the callback re-enters it
        const auto t1 = std::chrono::steady_clock::now();
        e->processDoubleReplacing(e, ins, outs, kBlock);
        plug->GetMutex().Leave();
        if (waited < waitsUs.size()) waitsUs[waited++] = std::chrono::duration<double, std::micro>(t1 - t0).count();
        next += std::chrono::microseconds(int64_t(1e6 * kBlock / kRate));
        std::this_thread::sleep_until(next);
      }
    });

    const double cpu0 = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto tick = start;
    int drawn = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kSeconds))
    {
      window.Pump();
      if (frameUnderMutex) plug->GetMutex().Enter();
      e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.f);
      if (frameUnderMutex) plug->GetMutex().Leave();
      ++drawn;
      tick += std::chrono::milliseconds(kFrameMs);
      std::this_thread::sleep_until(tick);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ThreadCpuSeconds() - cpu0;
    stop.store(true);
    audio.join();
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.f);

    // The first blocks wait for the first frame (context, shaders, font) only in the
    // mutex-held form; every block counts.
    double sum = 0.0;
    worstWaitUs = 0.0;
    for (size_t i = 0; i < waited; ++i)
    {
      sum += waitsUs[i];
      worstWaitUs = std::max(worstWaitUs, waitsUs[i]);
    }
    meanWaitUs = waited ? sum / double(waited) : 0.0;
    editorCpuMsPerSecond = 1000.0 * cpu / elapsed;
    frames = drawn;
    blocks = double(waited);
  }
  state.counters["worst_wait_us"] = worstWaitUs;
  state.counters["mean_wait_us"] = meanWaitUs;
  state.counters["editor_cpu_ms_per_s"] = editorCpuMsPerSecond;
  state.counters["frames"] = frames;
  state.counters["blocks"] = blocks;
}
} // namespace

BENCHMARK(BM_EditorDrawingBesideAudio)
  ->ArgName("frame_under_mutex")
  ->Arg(0)
  ->Arg(1)
  ->Iterations(1)
  ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
