// One game of hangman on both screens.
#pragma once

#include <string_view>

namespace zb {

struct Door;
struct VisitState;

void PlayOneGame(Door& door, VisitState& visit, std::string_view word);

}  // namespace zb
