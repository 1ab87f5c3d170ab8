// The bulletins' selection of the best players.
#include "game/best_players.hpp"

#include <cstdint>

namespace zb {

std::string BestPlayersRule() {
  std::string rule;
  for (int i = 0; i < 63; ++i) rule.push_back(static_cast<char>(i % 2 == 0 ? 0xFA : 0xF9));
  return rule;
}

BestPlayers SelectBestPlayers(const PlayerRegister& players, int most) {
  BestPlayers best;
  for (int picks = 0; picks < kRecordCount && static_cast<int>(best.listed.size()) < most; ++picks) {
    std::int32_t top = 0;
    int chosen = 0;
    for (int slot = 1; slot <= kRecordCount; ++slot) {
      if (!best.picked[slot] && players.Score(slot) >= top) {
        top = players.Score(slot);
        chosen = slot;
      }
    }
    // Only unpicked slots below zero are left: nobody more can be listed.
    if (chosen == 0) break;
    best.picked[chosen] = true;
    const std::int32_t stamp = players.DayStamp(chosen);
    if (stamp > 0) best.listed.push_back(chosen);
    if (stamp == 0) break;
  }
  return best;
}

}  // namespace zb
