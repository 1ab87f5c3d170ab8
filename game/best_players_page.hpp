// The best-players list as one self-contained HTML page for a BBS's web site, drawn like
// the ANSI bulletin: its lines and colours on black, in a monospace font.
#pragma once

#include <string>
#include <string_view>

#include "register/player_register.hpp"

namespace zb {

// The `most` best players as the bulletins rank them; `made` (UTF-8, e.g. "2026-12-24
// 10:15") is shown under the list as the time the page was made.
std::string BestPlayersPage(const PlayerRegister& players, int most, std::string_view made);

// Text with &, <, >, " and ' written as HTML entities.
std::string HtmlEscaped(std::string_view utf8);

}  // namespace zb
