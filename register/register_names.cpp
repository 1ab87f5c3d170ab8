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

namespace {

// The offset of the first sequence that is no UTF-8 as the door's UTF-8 line reads it
// (malformed, overlong, a surrogate or past U+10FFFF), or npos. An overlong form would
// let a name carry a quote or a NUL past every check of its bytes.
std::size_t FirstBadUtf8(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t at = pos;
    const auto cp = DecodeUtf8(utf8, pos);
    if (!cp) return at;
    const std::size_t shortest = *cp < 0x80 ? 1 : *cp < 0x800 ? 2 : *cp < 0x10000 ? 3 : 4;
    if (pos - at != shortest || (*cp >= 0xD800 && *cp <= 0xDFFF) || *cp > 0x10FFFF) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string> StoredNameFromUtf8(std::string_view utf8, std::string& why) {
  if (const std::size_t bad = FirstBadUtf8(utf8); bad != std::string_view::npos) {
    why = "the name is not UTF-8 text (byte " + std::to_string(bad + 1) + ")";
    return std::nullopt;
  }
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

bool PlayerOfBoard(std::string_view stored_name, std::string_view tag) {
  return !tag.empty() && stored_name.size() > tag.size() + 2 && stored_name.front() == '[' &&
         stored_name.substr(1, tag.size()) == tag && stored_name[tag.size() + 1] == ']';
}

}  // namespace zb
