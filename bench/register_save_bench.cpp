// What a game's saves cost: the caller's record merged into the register under its lock
// and written whole (a new file, fsync, rename), as a visit does when a game starts (the
// game taken) and when it ends (its points). Each game makes two.
//
//   register_save_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "program_caller.hpp"
#include "register/player_register.hpp"
#include "register/register_file.hpp"

namespace {

void BM_GameStartSave(benchmark::State& state) {
  zb::bench::ScratchDoorFolder folder;
  if (!folder.Ok() || ::chdir(folder.Path().c_str()) != 0) {
    state.SkipWithError("no scratch door folder");
    return;
  }
  auto players = std::make_unique<zb::PlayerRegister>();
  zb::CreateRegister(*players);
  players->Add(1, "PELAAJA");
  players->SetDayStamp(1, 700);
  int caller = zb::SaveRegister(*players, 1);
  for (auto _ : state) {
    std::optional<zb::CallerBaseline> baseline = zb::CallerBaseline{players->Score(caller), players->GamesLeft(caller)};
    caller = zb::SaveCallerRecord(*players, caller, baseline, [](zb::PlayerRegister& now, int record) {
      now.SetGamesLeft(record, static_cast<std::uint8_t>(now.GamesLeft(record) == 0 ? 200 : now.GamesLeft(record) - 1));
    });
  }
  if (::chdir("/") != 0) state.SkipWithError("chdir");
}
BENCHMARK(BM_GameStartSave)->Unit(benchmark::kMillisecond);

}  // namespace
