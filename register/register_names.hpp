// Player names as a sysop types and reads them: UTF-8 outside, CP437 in the register.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zb {

// The caller's name as the register keys it: Finnish capitals, trailing spaces dropped.
std::string NormalisedName(std::string_view name);

// A UTF-8 name in the form the register stores it (CP437, Finnish upper-casing, trailing
// spaces removed, as a visit stores its caller), or nullopt with the reason in `why`:
// not UTF-8, a character code page 437 lacks, or longer than 30 characters.
std::optional<std::string> StoredNameFromUtf8(std::string_view utf8, std::string& why);

// True when a stored name is a player of the board with this tag (upper case): a door
// server's callers play as "[TAG]alias".
bool PlayerOfBoard(std::string_view stored_name, std::string_view tag);

// A stored CP437 name as UTF-8, every byte as its screen glyph; 00, whose glyph would be
// a NUL, as '?'.
std::string NameAsUtf8(std::string_view cp437);

}  // namespace zb
