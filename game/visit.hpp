// The visit driver: one caller from the door start-up to the return to the BBS.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/random.hpp"

namespace zb {

struct Door;
struct VisitState;
class Clock;

// The parts of the play loop that other modules own; tests put stand-ins here.
struct VisitSteps {
  std::function<void(Random&, Clock&)> setup_word_draw;
  std::function<std::string(Door&, Random&)> draw_word;
  std::function<void(Door&, VisitState&, std::string_view)> play_one_game;
  std::function<void(Door&, const VisitState&)> bulletins;
};

// The word draw, the play screen and the bulletins of the game.
VisitSteps GameVisitSteps();

// Runs the visit after the door layer is set up; returns the exit code. `visit` is the
// caller's; it outlives a stop, so the visit log can tell what the visit did.
int RunVisit(Door& door, const std::vector<std::string>& args, const std::string& program_path, VisitState& visit);

// Everything after the door start-up and the F1 hook: the caller's name, the register,
// the day's games, the play loop, the farewell screen and the save.
int RunVisitAfterStartup(Door& door, VisitState& visit, const VisitSteps& steps);
int RunVisitAfterStartup(Door& door, VisitState& visit);  // with GameVisitSteps()

}  // namespace zb
