// The best-players list in plain lines: the ranking the bulletins list, spoken.
#include "game/best_players_lines.hpp"

#include <string>

#include "door/catalogue.hpp"
#include "door/door.hpp"
#include "door/terminal_io.hpp"
#include "game/best_players.hpp"
#include "platform/cp437.hpp"
#include "platform/finnish_case.hpp"

namespace zb {
namespace {

// Names come from the BBS: their control bytes never reach the caller.
std::string Shown(const std::string& stored_name) { return ControlBytesAsQuestionMarks(FinnishUpper(stored_name)); }

}  // namespace

std::vector<std::string> BestPlayersLines(const PlayerRegister& players, int caller, const Catalogue& texts) {
  std::vector<std::string> lines{texts.Say(Text::kPlainBestPlayers)};
  // The same selection feeds the bulletins and the HTML page, so the order, the ties and the
  // cut-off agree with them.
  const BestPlayers best = SelectBestPlayers(players, kBestPlayersListed);
  int rank = 0;
  for (const int slot : best.listed) {
    // The rank goes up before it is used, so the first entry is number 1.
    lines.push_back(texts.Say(Text::kPlainBestEntry, {std::to_string(++rank), Shown(players.Name(slot)),
                                                      std::to_string(players.Score(slot))}));
  }
  if (best.listed.empty()) lines.push_back(texts.Say(Text::kNoHeroes));
  // The range test comes first because `picked` is indexed by slot: it turns away caller 0,
  // meaning nobody, and any number past the array. A slot that was picked but not listed counts as
  // picked, so no score line is added for it.
  if (caller >= 1 && caller <= kRecordCount && !best.picked[caller]) {
    lines.push_back(texts.Say(Text::kPlainYourScore, {std::to_string(players.Score(caller))}));
  }
  return lines;
}

void SayBestPlayers(Door& door, const PlayerRegister& players, int caller) {
  for (const std::string& line : BestPlayersLines(players, caller, door.texts)) FsayLine(door, line);
}

}  // namespace zb
