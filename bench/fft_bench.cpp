// The library's split-radix FFT against FFTW (measured plans) at 2048 points, complex
// and real. Compare the per-iteration times of matching pairs; the ratio goal is
// SplitRadix / Fftw <= 2 for the complex transform.
#include "dsp/Fft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr unsigned kSize = 2048;

std::vector<ComplexBin> Input(unsigned n)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<ComplexBin> x(n);
  for (ComplexBin& b : x) b = ComplexBin{u(rng), u(rng)};
  return x;
}

// Each iteration transforms the buffer in place forward then inverse and rescales, so
// the data stays bounded; the time is that of two transforms plus one pass of scaling.
void BM_SplitRadixComplex(benchmark::State& state)
{
  FftPrepareTables();
  const unsigned n = unsigned(state.range(0));
  std::vector<ComplexBin> x = Input(n);
  const double scale = 1.0 / n;
  for (auto _ : state)
  {
    SplitRadixFft(x.data(), n, 0);
    SplitRadixFft(x.data(), n, 1);
    for (ComplexBin& b : x)
    {
      b.re *= scale;
      b.im *= scale;
    }
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}

void BM_FftwComplex(benchmark::State& state)
{
  const int n = int(state.range(0));
  fftw_complex* x = fftw_alloc_complex(size_t(n));
  fftw_plan forward = fftw_plan_dft_1d(n, x, x, FFTW_FORWARD, FFTW_MEASURE);
  fftw_plan inverse = fftw_plan_dft_1d(n, x, x, FFTW_BACKWARD, FFTW_MEASURE);
  const std::vector<ComplexBin> in = Input(unsigned(n));
  std::memcpy(x, in.data(), size_t(n) * sizeof(fftw_complex));
  const double scale = 1.0 / n;
  for (auto _ : state)
  {
    fftw_execute(forward);
    fftw_execute(inverse);
    for (int i = 0; i < n; i++)
    {
      x[i][0] *= scale;
      x[i][1] *= scale;
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  fftw_free(x);
}

void BM_SplitRadixReal(benchmark::State& state)
{
  FftPrepareTables();
  const unsigned n = unsigned(state.range(0));
  std::vector<ComplexBin> x = Input(n / 2);
  const double scale = 1.0 / (2.0 * n);
  for (auto _ : state)
  {
    RealSplitRadixFft(x.data(), n, 0);
    RealSplitRadixFft(x.data(), n, 1);
    for (ComplexBin& b : x)
    {
      b.re *= scale;
      b.im *= scale;
    }
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}

void BM_FftwReal(benchmark::State& state)
{
  const int n = int(state.range(0));
  double* samples = fftw_alloc_real(size_t(n));
  fftw_complex* spectrum = fftw_alloc_complex(size_t(n / 2 + 1));
  fftw_plan forward = fftw_plan_dft_r2c_1d(n, samples, spectrum, FFTW_MEASURE);
  fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum, samples, FFTW_MEASURE);
  const std::vector<ComplexBin> in = Input(unsigned(n / 2));
  std::memcpy(samples, in.data(), size_t(n) * sizeof(double));
  const double scale = 1.0 / n;
  for (auto _ : state)
  {
    fftw_execute(forward);
    fftw_execute(inverse);
    for (int i = 0; i < n; i++) samples[i] *= scale;
    benchmark::DoNotOptimize(samples);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
  fftw_destroy_plan(forward);
  fftw_destroy_plan(inverse);
  fftw_free(spectrum);
  fftw_free(samples);
}
} // namespace

BENCHMARK(BM_SplitRadixComplex)->Arg(kSize)->Arg(8192);
BENCHMARK(BM_FftwComplex)->Arg(kSize)->Arg(8192);
BENCHMARK(BM_SplitRadixReal)->Arg(kSize);
BENCHMARK(BM_FftwReal)->Arg(kSize);

BENCHMARK_MAIN();
