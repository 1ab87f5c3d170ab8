// The main of a benchmark whose door sits idle for a while: --idle_seconds=N (at least 1)
// sets how long, and every other argument goes to Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zb::bench {

inline int RunWithIdleSeconds(int argc, char** argv, int& idle_seconds) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--idle_seconds=", 15) == 0) {
      idle_seconds = std::max(1, std::atoi(argv[i] + 15));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zb::bench
