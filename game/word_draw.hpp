// The word draw: expands the word list into a temporary file, picks one line of 2-40
// characters uniformly at random, deletes the file and returns the word in capitals.
#pragma once

#include <string>

#include "game/random.hpp"

namespace zb {

struct Door;
class Clock;

// Sets the expected signature and seeds the generator from the clock.
void WordDrawSetup(Random& random, Clock& clock);

std::string DrawWord(Door& door, Random& random);

}  // namespace zb
