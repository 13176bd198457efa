// The main of a benchmark program whose summary comes from its own reporter.
#pragma once

#include <benchmark/benchmark.h>

inline int RunWithReporter(int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
