// The game's settings file zorbeln.cfg (DOS text, read only):
//   line 1  free text          line 4  file name of the ANSI bulletin
//   line 2  daily allowance    line 5  free text
//   line 3  free text          line 6  file name of the plain bulletin
// The daily allowance is read as a number is read from DOS text: the first token after
// line 1, with every byte up to 20 hex before it skipped, so it may stand on a later line.
#pragma once

#include <cstdint>
#include <string_view>

namespace zb {

inline constexpr const char* kSettingsFileName = "ZORBELN.CFG";

// The low 8 bits of the allowance in `text`: 0 when no token follows line 1; a token
// that is not a whole decimal number (optionally signed) stops with I/O error 106.
std::uint8_t ParseDailyAllowance(std::string_view text);

// The same, read from zorbeln.cfg; a missing or unreadable file stops with its I/O error.
std::uint8_t ReadDailyAllowance();

}  // namespace zb
