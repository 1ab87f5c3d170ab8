// What a caller who plays in plain lines hears of one game: each line whole, in the
// language of the catalogue, with every letter not found yet written as the language's
// word for a blank so that a screen reader says it plainly ("K blank blank S blank").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zb {

class Catalogue;

// Keys of the letter prompt under plain lines that are no guess.
inline constexpr std::uint8_t kUsedLettersKey = '?';
inline constexpr std::uint8_t kBestPlayersKey = '=';

// Every line is CP437. `word` is the game's word, `used` the letters tried in order.
class GameLines {
 public:
  GameLines(const Catalogue& texts, std::string_view word, int max_misses)
      : texts_(texts), word_(word), max_misses_(max_misses) {}

  // The word's length, the word so far (all blanks) and the misses allowed.
  std::string Start() const;
  // A new letter: in the word or not, the word so far, the misses left.
  std::string Guess(std::uint8_t letter, bool hit, std::string_view used, int misses) const;
  std::string TriedAlready(std::uint8_t letter) const;
  std::string NotALetter() const;
  // The used letters, the word so far, the misses left.
  std::string Used(std::string_view used, int misses) const;
  // Won or lost, the word, and the caller's score after the game.
  std::string End(bool won, std::int32_t score) const;

  // "Word: K blank blank S blank." A position shows its letter once it was tried;
  // anything that is no letter of the language stays a blank, as it does on the screen.
  std::string WordSoFar(std::string_view used) const;

 private:
  std::string MissesLeft(int misses) const;

  const Catalogue& texts_;
  std::string_view word_;
  int max_misses_;
};

}  // namespace zb
