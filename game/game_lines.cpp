// The plain lines of one game, put together from the catalogue's pieces.
#include "game/game_lines.hpp"

#include <string>

#include "door/catalogue.hpp"

namespace zb {
namespace {

// Builds the lines by joining catalogue phrases with single spaces. WordSoFar works out which
// letters show and MissesLeft the tries that remain, and Start, Guess and Used all end with both.
// No progress of the game is kept here: the used letters and the miss count come in with each
// call. The word and the catalogue are only referred to, so both must outlive the object.
std::string Letter(std::uint8_t letter) { return std::string(1, static_cast<char>(letter)); }

}  // namespace

std::string GameLines::WordSoFar(std::string_view used) const {
  std::string line = texts_.Say(Text::kPlainWord);
  const std::string blank = texts_.Say(Text::kPlainBlank);
  for (const char c : word_) {
    // Bytes are compared as they stand, so the word and the used letters must be in the same case.
    // For KISSA with "SA" used, the positions read blank, blank, S, S, A.
    const bool found = texts_.IsLetter(static_cast<std::uint8_t>(c)) && used.find(c) != std::string_view::npos;
    line += ' ';
    line += found ? std::string(1, c) : blank;
  }
  return line + '.';
}

std::string GameLines::MissesLeft(int misses) const {
  // Expects misses to be no greater than the maximum: with 8 allowed, 3 misses leave 5.
  return texts_.Say(Text::kPlainMissesLeft, {std::to_string(max_misses_ - misses)});
}

std::string GameLines::Start() const {
  return texts_.Say(Text::kPlainNewWord, {std::to_string(word_.size())}) + " " + WordSoFar({}) + " " + MissesLeft(0);
}

std::string GameLines::Guess(std::uint8_t letter, bool hit, std::string_view used, int misses) const {
  return texts_.Say(hit ? Text::kPlainHit : Text::kPlainMiss, {Letter(letter)}) + " " + WordSoFar(used) + " " +
         MissesLeft(misses);
}

std::string GameLines::TriedAlready(std::uint8_t letter) const {
  return texts_.Say(Text::kPlainTriedAlready, {Letter(letter)});
}

std::string GameLines::NotALetter() const { return texts_.Say(Text::kPlainNotALetter); }

std::string GameLines::Used(std::string_view used, int misses) const {
  std::string line;
  if (used.empty()) {
    line = texts_.Say(Text::kPlainNoneUsed);
  } else {
    line = texts_.Say(Text::kPlainUsedLetters);
    for (std::size_t i = 0; i < used.size(); ++i) {
      line += i == 0 ? " " : ", ";
      line += used[i];
    }
    line += '.';
  }
  return line + " " + WordSoFar(used) + " " + MissesLeft(misses);
}

std::string GameLines::End(bool won, std::int32_t score) const {
  return texts_.Say(won ? Text::kPlainWon : Text::kPlainLost, {word_}) + " " +
         texts_.Say(Text::kPlainScore, {std::to_string(score)});
}

}  // namespace zb
