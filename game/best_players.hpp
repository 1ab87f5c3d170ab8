// The ranking of the best-players list: by score, ties to the higher slot, until enough
// are listed or a free slot is picked.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "register/player_register.hpp"

namespace zb {

// The players the list shows: on the screen, in the bulletins, on the HTML page and as
// plain lines.
inline constexpr int kBestPlayersListed = 10;

// The list's name column, name and fill, after a nine-space indent (the page puts the
// rank there).
inline constexpr std::size_t kBestNameColumns = 35;

// The rule above and below the list, in CP437: 63 characters · ∙ · ∙ ... · (FA and F9,
// FA at both ends).
std::string BestPlayersRule();

struct BestPlayers {
  std::vector<int> listed;                      // slot numbers, best first
  std::array<bool, kRecordCount + 1> picked{};  // slots the selection chose, listed or not
};

// Picks the unpicked slot with the greatest score (ties to the higher slot) again and
// again; a picked slot in use is listed. Ends once `most` are listed or a free slot is
// picked, and after 1600 picks at the latest even where no free slot is ever reached.
BestPlayers SelectBestPlayers(const PlayerRegister& players, int most);

}  // namespace zb
