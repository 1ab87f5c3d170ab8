// Reading the hidden point sequence from the environment.
#include "game/hidden_sequence.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cp437.hpp"

namespace zb {
namespace {

// Checks the variable's text step by step, and the first failure returns through Refused with an
// empty sequence and the reason. Conversion to CP437 comes first, so that length and positions
// count characters, not UTF-8 bytes.
bool IsCapital(std::uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || ch == 0x8E || ch == 0x8F || ch == 0x99; }

// Digits and punctuation pass, such as 7 or #; space, control bytes and everything from 0x7F up do
// not.
bool IsMarker(std::uint8_t ch) {
  const bool ascii_letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  return ch > 0x20 && ch < 0x7F && !ascii_letter;
}

HiddenSequenceSetting Refused(std::string_view value, std::string_view why) {
  return {{},
          std::string(kHiddenSequenceVariable) + "=\"" + std::string(value) + "\" ignored (" + std::string(why) +
              "); the hidden point sequence is off"};
}

}  // namespace

HiddenSequenceSetting ParseHiddenSequence(const char* value) {
  // Null and empty differ: unset gives the default, while empty switches the sequence off without
  // reporting a problem.
  if (value == nullptr) return {kDefaultHiddenSequence, {}};
  const std::string_view text(value);
  if (text.empty()) return {};

  const std::optional<std::string> converted = Cp437OfEvery(text);
  if (!converted) return Refused(text, "a character outside code page 437");
  const std::string& bytes = *converted;
  // #ÄÖÅ# is eight bytes in UTF-8 but five here. The indexing below relies on this length.
  if (bytes.size() != 5) return Refused(text, "it must be five characters");
  const auto at = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (!IsMarker(at(0)) || at(4) != at(0)) {
    return Refused(text, "the first and last character must be the same mark, not a letter");
  }
  for (std::size_t i = 1; i <= 3; ++i) {
    if (!IsCapital(at(i))) return Refused(text, "the middle three must be capital letters");
  }
  return {bytes, {}};
}

HiddenSequenceSetting HiddenSequenceFromEnvironment() {
  return ParseHiddenSequence(std::getenv(kHiddenSequenceVariable));
}

}  // namespace zb
