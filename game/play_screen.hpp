// One game of hangman on both screens.
#pragma once

#include <string_view>

namespace zb {

struct Door;
struct VisitState;

// The visit has taken the game from the caller's games left before it starts; the game
// changes only the caller's score.
void PlayOneGame(Door& door, VisitState& visit, std::string_view word);

}  // namespace zb
