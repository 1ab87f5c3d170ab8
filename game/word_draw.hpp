// The word draw: picks one line of 2-40 characters of the word list uniformly at random and
// returns it in the capitals of the door's language. The line count and the random line number are those a full
// expansion of the list gives; the line is then decoded from the word table's last point
// before it (game/word_table.hpp) when the table belongs to the list, else the list is
// decoded as a stream in memory, once to count (keeping where the decoder stood every few
// hundred kilobytes) and then from the nearest such point up to the line. Nothing is
// written to disk and no copy of the list is kept.
//
// A word list the expander does not recognise (wrong signature, cut off before its end
// code) stops the program (exit 1) with "Unrecognized file format." on the local console;
// a list without a single line of 2-40 characters stops it the same way (its own
// message) rather than drawing for ever.
#pragma once

#include <string>
#include <string_view>

#include "game/random.hpp"

namespace zb {

struct Door;
class Clock;

inline constexpr std::string_view kWordListName = "zorbeln.dat";

// True for the host name of a temporary copy of the list that a killed run of an earlier
// version left ("$$_zorbe." with the extension DB B2 B1, a dot and a unique part).
bool IsTemporaryWordFileName(std::string_view host_name);

// Sets the expected signature and seeds the generator from the clock.
void WordDrawSetup(Random& random, Clock& clock);

std::string DrawWord(Door& door, Random& random);

}  // namespace zb
