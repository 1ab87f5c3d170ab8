// The texts of one language: the built-in Finnish, or a PO file's translations over it.
// A translation that is missing, fuzzy or does not fit its entry (too long for its room,
// other placeholders, a character code page 437 lacks) is not taken: that entry keeps
// its Finnish text and the catalogue names the problem, so that no text ever covers
// another part of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "door/texts.hpp"

namespace zb {

struct CatalogueProblem {
  std::string msgid;    // UTF-8; empty for a problem of the file itself
  std::string context;  // msgctxt, or empty
  std::string what;
  // True when an entry of the door keeps its Finnish text for it; false for a problem
  // that costs nothing at run time (an entry this door does not use, a line it skipped).
  bool falls_back = true;
};

class Catalogue {
 public:
  Catalogue();  // the built-in Finnish

  // The built-in Finnish with every usable translation of the PO text over it.
  static Catalogue FromPo(std::string_view po, std::vector<CatalogueProblem>& problems);

  // The text as UTF-8, placeholders unfilled.
  const std::string& Utf8(Text text) const { return utf8_[static_cast<std::size_t>(text)]; }

  // The text in CP437 with its placeholders filled in order by `args` (CP437); a field is
  // padded to its room.
  std::string Say(Text text, std::initializer_list<std::string_view> args = {}) const;

  // The CP437 pieces between the placeholders: one more than there are placeholders.
  std::vector<std::string> Pieces(Text text) const;

  // The language's upper-casing of a CP437 byte or text, and whether a capital is a guess
  // letter.
  std::uint8_t Upper(std::uint8_t ch) const { return upper_[ch]; }
  std::string Upper(std::string_view cp437) const;
  bool IsLetter(std::uint8_t upper) const { return letter_[upper]; }

  // A key entry's letter as a capital (CP437).
  std::uint8_t Key(Text text) const;

  bool built_in() const { return built_in_; }

 private:
  void SetLetters();

  std::array<std::string, kTextCount> utf8_;
  std::array<std::uint8_t, 256> upper_{};
  std::array<bool, 256> letter_{};
  bool built_in_ = true;
};

// The built-in Finnish, for what runs without a door.
const Catalogue& BuiltInTexts();

// What is wrong with `msgstr` as the translation of `entry`; empty when it fits.
std::vector<std::string> TranslationProblems(const TextEntry& entry, std::string_view msgstr);

// The placeholders of a text in order ('d' or 's'); an unknown one is '?'.
std::string Placeholders(std::string_view text);

// The characters a text takes on the screen, each placeholder at `arg_width`.
int ShownLength(std::string_view utf8, int arg_width);

}  // namespace zb
