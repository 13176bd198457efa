// The library's split-radix FFT against FFTW (measured plans) at 2048 points, complex
// and real, and the engine's real-input transforms (what a hop of the plug-in runs) against
// FFTW's real transforms of the same size. The summary after the table gives each pair's
// ratio (with --benchmark_repetitions, the quickest repetition of each); the goal is
// ours / FFTW <= 1.25 at 2048 points.
#include "bench/RunWithReporter.h"
#include "dsp/Fft.h"
#include "dsp/FftProcessObj16.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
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
// The engine's forms as a hop calls them: 2048 real samples to the whole natural-order
// spectrum scaled by 1 / n, and back; against BM_FftwReal.
void BM_EngineReal(benchmark::State& state)
{
  FftProcessObj16::PrepareFft();
  const int n = int(state.range(0));
  const std::vector<ComplexBin> in = Input(unsigned(n / 2));
  WDL_TypedBuf<double> samples;
  samples.Set(&in[0].re, n);
  WDL_TypedBuf<ComplexBin> spectrum, scratch;
  for (auto _ : state)
  {
    FftProcessObj16::TransformForwardReal(samples, spectrum, 1, scratch);
    FftProcessObj16::TransformInverseReal(spectrum, samples, 1, scratch);
    benchmark::DoNotOptimize(samples.Get());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}

// The console table, then ours against FFTW for each pair measured.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    // With repetitions, the quickest: a shared machine only ever adds time.
    for (const Run& r : runs)
    {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      const auto it = mNs.find(name);
      if (it == mNs.end() || r.GetAdjustedCPUTime() < it->second) mNs[name] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override
  {
    ConsoleReporter::Finalize();
    std::printf("\n%-34s %9s %9s %7s\n", "ours / FFTW", "ours ns", "FFTW ns", "ratio");
    Print("complex 2048", "BM_SplitRadixComplex/2048", "BM_FftwComplex/2048");
    Print("complex 8192", "BM_SplitRadixComplex/8192", "BM_FftwComplex/8192");
    Print("real 2048 (RealSplitRadixFft)", "BM_SplitRadixReal/2048", "BM_FftwReal/2048");
    Print("engine real forms 2048", "BM_EngineReal/2048", "BM_FftwReal/2048");
    std::printf("goal: ratio <= 1.25 at 2048 points\n");
  }

private:
  void Print(const char* label, const std::string& ours, const std::string& fftw) const
  {
    const auto a = mNs.find(ours), b = mNs.find(fftw);
    if (a == mNs.end() || b == mNs.end() || b->second <= 0.0) return;
    std::printf("%-34s %9.0f %9.0f %7.2f\n", label, a->second, b->second, a->second / b->second);
  }

  std::map<std::string, double> mNs; // time per iteration, quickest run
};
} // namespace

BENCHMARK(BM_SplitRadixComplex)->Arg(kSize / 2)->Arg(kSize)->Arg(8192);
BENCHMARK(BM_FftwComplex)->Arg(kSize / 2)->Arg(kSize)->Arg(8192);
BENCHMARK(BM_SplitRadixReal)->Arg(kSize);
BENCHMARK(BM_FftwReal)->Arg(kSize);
BENCHMARK(BM_EngineReal)->Arg(kSize);

int main(int argc, char** argv)
{
  RatioReporter reporter;
  return RunWithReporter(argc, argv, reporter);
}
