// Start-up of the real program: from fork() until the ANSI question has arrived on the
// caller's line, one process per iteration in a fresh door folder. The BBS end then
// hangs up, which ends the program before the next start.
//
//   startup_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "program_caller.hpp"

namespace {

using zb::bench::ScratchDoorFolder;

void BM_StartupToAnsiQuestion(benchmark::State& state) {
  ScratchDoorFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no bundled settings or word list beside the benchmark (build the zorbelin_data target)");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const zb::bench::Started run = zb::bench::StartProgram(folder.Path(), "KALLE");
    std::string received;
    const bool asked = zb::bench::WaitForText(run.line, "Onko sinulla ANSI-tuki", received);
    const auto asked_at = std::chrono::steady_clock::now();
    ::close(run.line);
    zb::bench::WaitForExit(run.pid);
    if (!asked) {
      state.SkipWithError("the program closed the line before asking about ANSI");
      return;
    }
    const double seconds = std::chrono::duration<double>(asked_at - start).count();
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1e3);
  }
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_StartupToAnsiQuestion)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
