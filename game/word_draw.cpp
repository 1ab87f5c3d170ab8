// PLACEHOLDER until the word list is built.
#include "game/word_draw.hpp"

#include "platform/clock.hpp"

namespace zb {

void WordDrawSetup(Random& random, Clock& clock) { random.seed(clock.Seed()); }

std::string DrawWord(Door&, Random&) { return "KISSA"; }

}  // namespace zb
