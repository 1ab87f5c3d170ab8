// The letters the play screen takes as guesses, and so the characters of a word that a
// caller can ever reveal. Nothing of a word is shown before it is guessed.
#pragma once

#include <cstdint>

namespace zb {

// A key, after Finnish upper-casing, is a guess when it is A-Z, Ä, Å or Ö (CP437).
bool IsGuessLetter(std::uint8_t upper_key);

// True when a guess reveals this character of a word (CP437, either case): the word is
// upper-cased when drawn, so a-z, ä, å and ö count as their capitals.
bool GuessCanReveal(std::uint8_t ch);

}  // namespace zb
