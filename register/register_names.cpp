// Names between UTF-8 and the register's CP437.
#include "register/register_names.hpp"

#include <algorithm>

#include "platform/cp437.hpp"
#include "platform/finnish_case.hpp"
#include "register/player_register.hpp"

namespace zb {

std::string NormalisedName(std::string_view name) {
  std::string out = FinnishUpper(name);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::optional<std::string> StoredNameFromUtf8(std::string_view utf8, std::string& why) {
  std::size_t at = 0;
  const std::optional<std::string> cp437 = Cp437OfEvery(utf8, &at);
  if (!cp437) {
    std::size_t end = at;
    if (!DecodeUtf8(utf8, end)) {
      why = "the name is not UTF-8 text (byte " + std::to_string(at + 1) + ")";
    } else {
      why = "the name holds \"" + std::string(utf8.substr(at, end - at)) + "\", which code page 437 cannot write";
    }
    return std::nullopt;
  }
  // A NUL has no glyph of its own: it would be shown and exported as "?", so a name
  // holding one could never be typed or read back.
  if (const auto nul = cp437->find('\0'); nul != std::string::npos) {
    why = "the name holds a NUL character (character " + std::to_string(nul + 1) + ")";
    return std::nullopt;
  }
  std::string stored = NormalisedName(*cp437);
  if (stored.size() > kNameWidth) {
    why =
        "the name has " + std::to_string(stored.size()) + " characters; at most " + std::to_string(kNameWidth) + " fit";
    return std::nullopt;
  }
  return stored;
}

std::string NameAsUtf8(std::string_view cp437) {
  // The glyph of every byte but 00, whose glyph is the NUL character itself: that one is
  // written as the bulletins write a control byte.
  std::string out = Utf8Glyphs(cp437);
  std::replace(out.begin(), out.end(), '\0', '?');
  return out;
}

}  // namespace zb
