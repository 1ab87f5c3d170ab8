// PLACEHOLDER until the play screen is built.
#include "game/play_screen.hpp"

#include "game/visit_state.hpp"

namespace zb {

void PlayOneGame(Door&, VisitState& visit, std::string_view) {
  visit.players.SetGamesLeft(visit.caller, static_cast<std::uint8_t>(visit.players.GamesLeft(visit.caller) - 1));
}

}  // namespace zb
