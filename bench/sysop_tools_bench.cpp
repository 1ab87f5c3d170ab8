// What the sysop's tools cost: the visit log's line made and appended (one open, one
// write, one close at every visit's end), and `zorbelin --check` of a door folder with
// the bundled word list (expanded whole) and a full register.
//
//   sysop_tools_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/visit_log.hpp"
#include "program/setup_check.hpp"
#include "program_caller.hpp"
#include "register/player_register.hpp"

namespace {

namespace fs = std::filesystem;

void BM_VisitLogAppend(benchmark::State& state) {
  zb::bench::ScratchDoorFolder folder;
  const zb::LogTarget target{zb::LogTarget::kFile, (folder.Path() / "zorbeln.log").string()};
  zb::VisitLogFacts facts;
  facts.node = 3;
  facts.line_kind = "socket";
  facts.user_cp437 = "P\x99LL\x99 PEKKA";
  facts.summary = {true, 120, 122, 2};
  facts.minutes_left = 41;
  facts.end = "farewell";
  for (auto _ : state) {
    const std::string warning = zb::AppendVisitLog(target, zb::VisitLogLine(facts));
    if (!warning.empty()) {
      state.SkipWithError(warning.c_str());
      return;
    }
  }
}
BENCHMARK(BM_VisitLogAppend);

void BM_SetupCheck(benchmark::State& state) {
  zb::bench::ScratchDoorFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no bundled settings or word list beside the benchmark (build the zorbelin_data target)");
    return;
  }
  zb::PlayerRegister players;
  players.Clear();
  for (int slot = 1; slot <= zb::kRecordCount; ++slot) players.Add(slot, "PELAAJA " + std::to_string(slot));
  std::ofstream(folder.Path() / "zorbeln.usr", std::ios::binary)
      .write(reinterpret_cast<const char*>(players.Raw().data()), zb::kRegisterSize);
  const fs::path old = fs::current_path();
  fs::current_path(folder.Path());
  for (auto _ : state) {
    const zb::SetupCheckReport report = zb::CheckSetup({}, nullptr, nullptr);
    benchmark::DoNotOptimize(report.lines.size());
  }
  fs::current_path(old);
}
BENCHMARK(BM_SetupCheck)->Unit(benchmark::kMillisecond);

}  // namespace
