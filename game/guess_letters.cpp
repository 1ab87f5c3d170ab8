// The guess letters.
#include "game/guess_letters.hpp"

#include "platform/finnish_case.hpp"

namespace zb {

// Tests single CP437 bytes against the guess alphabet; GuessCanReveal upper-cases its byte first,
// while IsGuessLetter relies on its caller for that.
bool IsGuessLetter(std::uint8_t upper_key) {
  return (upper_key >= 'A' && upper_key <= 'Z') || upper_key == 0x8E || upper_key == 0x8F || upper_key == 0x99;
}

bool GuessCanReveal(std::uint8_t ch) { return IsGuessLetter(FinnishUpper(ch)); }

}  // namespace zb
