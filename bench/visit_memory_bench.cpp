// Peak resident memory of a whole visit of the real program: a new caller on a socket
// line plays one game and declines the next, the register is created and saved and the
// bulletins written. The figure is the program's ru_maxrss as /usr/bin/time reports it:
// time forks the program from its own small process, so the benchmark's memory does
// not count in the program's peak.
//
//   visit_memory_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "program_caller.hpp"

namespace {

using zb::bench::ScratchDoorFolder;

constexpr const char* kTime = "/usr/bin/time";

void BM_VisitPeakMemory(benchmark::State& state) {
  if (::access(kTime, X_OK) != 0) {
    state.SkipWithError("needs /usr/bin/time (Debian package time)");
    return;
  }
  std::vector<double> kb;
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDoorFolder folder;
    if (!folder.Ok()) {
      state.SkipWithError("no bundled settings or word list beside the benchmark (build the zorbelin_data target)");
      return;
    }
    const std::string report = (folder.Path().parent_path() / (folder.Path().filename().string() + ".rss")).string();
    state.ResumeTiming();
    const zb::bench::Started run = zb::bench::StartProgram(folder.Path(), "KALLE", {kTime, "-f", "%M", "-o", report});
    zb::bench::PlayVisit(run);
    ::close(run.line);
    const int code = zb::bench::WaitForExit(run.pid);
    state.PauseTiming();
    std::ifstream in(report);
    double peak = 0;
    in >> peak;
    ::unlink(report.c_str());
    const bool saved = std::filesystem::exists(folder.Path() / "zorbeln.usr");
    state.ResumeTiming();
    if (code != 0 || peak <= 0 || !saved) {
      state.SkipWithError("the visit did not end normally with the register saved");
      return;
    }
    kb.push_back(peak);
  }
  std::sort(kb.begin(), kb.end());
  if (kb.empty()) return;
  state.counters["p50_maxrss_kB"] = kb[kb.size() / 2];
  state.counters["max_maxrss_kB"] = kb.back();
}
BENCHMARK(BM_VisitPeakMemory)->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace
