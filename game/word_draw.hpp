// The word draw: expands the word list into a temporary file, picks one line of 2-40
// characters uniformly at random, deletes the file and returns the word in capitals.
//
// The temporary file is "$$_zorbe." with the extension DB B2 B1 (as UTF-8 glyphs on
// disk) followed by a dot and a unique part, created exclusively: nodes of a multi-node
// BBS share the folder, and one fixed name would let one node's draw truncate and delete
// another's. The file is used only through the descriptor that created it, so a link put
// in its place is never followed. A word list the expander does not recognise stops the
// program (exit 1) with "Unrecognized file format." on the local console; a list without
// a single line of 2-40 characters stops it the same way (its own message) rather than
// drawing for ever.
#pragma once

#include <string>
#include <string_view>

#include "game/random.hpp"

namespace zb {

struct Door;
class Clock;

inline constexpr std::string_view kWordListName = "zorbeln.dat";

// True for the host name of a temporary word file (a draw's own, or one a killed run left).
bool IsTemporaryWordFileName(std::string_view host_name);

// Sets the expected signature and seeds the generator from the clock.
void WordDrawSetup(Random& random, Clock& clock);

std::string DrawWord(Door& door, Random& random);

}  // namespace zb
