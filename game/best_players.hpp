// The ranking of the best-players list: by score, ties to the higher slot, until enough
// are listed or a free slot is picked.
#pragma once

#include <array>
#include <vector>

#include "register/player_register.hpp"

namespace zb {

struct BestPlayers {
  std::vector<int> listed;                      // slot numbers, best first
  std::array<bool, kRecordCount + 1> picked{};  // slots the selection chose, listed or not
};

// Picks the unpicked slot with the greatest score (ties to the higher slot) again and
// again; a picked slot in use is listed. Ends once `most` are listed or a free slot is
// picked, and after 1600 picks at the latest even where no free slot is ever reached.
BestPlayers SelectBestPlayers(const PlayerRegister& players, int most);

}  // namespace zb
