// Cost of the spectrogram store on the paths a scrolling view takes every frame, with the
// sizes of a graph-wide view: lines of 1024 bins decimated to 256, a capacity of 400.
//
//   BM_AddLine           one line into a full store (warp off): decimation, unit decibels,
//                        the histories' recycling; allocations_per_line must be 0
//   BM_ImageDataFloat    the 400 x 256 float image a view uploads when marked
//   BM_ColorMapBake      one 4,096-entry bake, what a change of range or contrast costs
//   BM_ImageDataRGBA     the earlier history's RGBA image (two 65,536-entry bakes each): for
//                        occasional use, not for a frame
#include "graphs/CWSpectrogram2.h"
#include "graphs/CWSpectrogram3.h"
#include "tests/host/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBins = 1024, kHeight = 256, kCapacity = 400;

WDL_TypedBuf<double> Spectrum(int n, double phase)
{
  WDL_TypedBuf<double> b;
  b.Resize(n);
  for (int i = 0; i < n; ++i) b.Get()[i] = 0.5 + 0.5 * std::sin(0.01 * i + phase);
  return b;
}

void BM_AddLine(benchmark::State& state)
{
  CWSpectrogram3 store(kHeight, kCapacity);
  const WDL_TypedBuf<double> magnitudes = Spectrum(kBins, 0.0), phases = Spectrum(kBins, 1.0);
  for (int i = 0; i < kCapacity; ++i) store.AddLine(magnitudes, phases); // histories at their size
  const long before = testhost::AllocationCounter::Count().load();
  {
    testhost::CountedStretch counted;
    for (auto _ : state) store.AddLine(magnitudes, phases);
  }
  state.counters["allocations_per_line"] =
      double(testhost::AllocationCounter::Count().load() - before) / double(state.iterations());
}
BENCHMARK(BM_AddLine);

void BM_ImageDataFloat(benchmark::State& state)
{
  CWSpectrogram3 store(kHeight, kCapacity);
  std::vector<float> image(size_t(kHeight) * kCapacity);
  for (auto _ : state)
  {
    store.GetImageDataFloat(kCapacity, kHeight, image.data());
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_ImageDataFloat);

void BM_ColorMapBake(benchmark::State& state)
{
  CWSpectrogram3 store(kHeight, 0);
  double contrast = 0.5;
  for (auto _ : state)
  {
    contrast = (contrast == 0.5) ? 0.6 : 0.5;
    store.SetContrast(contrast);
  }
}
BENCHMARK(BM_ColorMapBake);

void BM_ImageDataRGBA(benchmark::State& state)
{
  CWSpectrogram2 history(kHeight, kCapacity);
  std::vector<unsigned char> image(size_t(kHeight) * kCapacity * 4);
  for (auto _ : state)
  {
    history.GetImageDataRGBA(kCapacity, kHeight, image.data());
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_ImageDataRGBA);
} // namespace

BENCHMARK_MAIN();
