// What one visit keeps besides the door layer: the player register in memory, the
// caller's record, the random generator and the hidden point sequence.
#pragma once

#include <optional>
#include <string>

#include "game/catalogue_choice.hpp"
#include "game/random.hpp"
#include "game/visit_log.hpp"
#include "register/player_register.hpp"
#include "register/register_file.hpp"

namespace zb {

struct VisitState {
  PlayerRegister players;
  int caller = 0;  // record number 1-1600 once found or added
  // The caller's record as found once today's allowance is settled, then as last saved:
  // what the next save adds the visit's changes to.
  std::optional<CallerBaseline> baseline;
  Random random;
  // Marker, three capitals, marker; empty turns the sequence off.
  std::string hidden_sequence;
  // For the visit log: kept up to date, since a stop may come at any key wait.
  VisitSummary summary;
  // How the game just played ended (true: won), set by the play screen once it is decided.
  std::optional<bool> game_won;
  // The door folder's catalogue as chosen, for the visit log's lines on it.
  CatalogueChoice catalogue;
};

}  // namespace zb
