// The best-players list as plain lines for the caller: a heading, one numbered line per
// player, and the caller's own score when the caller is not on the list.
#pragma once

#include <string>
#include <vector>

#include "register/player_register.hpp"

namespace zb {

class Catalogue;
struct Door;

// The lines (CP437) of the ten best in `players`; `caller` 0 when no caller is named.
std::vector<std::string> BestPlayersLines(const PlayerRegister& players, int caller, const Catalogue& texts);

// The same lines, said to the caller alone.
void SayBestPlayers(Door& door, const PlayerRegister& players, int caller);

}  // namespace zb
