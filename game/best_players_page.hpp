// The best-players list as one self-contained HTML page for a BBS's web site, drawn like
// the ANSI bulletin: its lines and colours on black, in a monospace font.
#pragma once

#include <string>
#include <string_view>

#include "door/catalogue.hpp"
#include "register/player_register.hpp"

namespace zb {

// The `most` best players as the bulletins rank them, each with its rank; `made` (UTF-8,
// e.g. "2026-12-24 10:15 +02:00") is shown under the list as the time the page was made,
// and `bbs_name` (UTF-8; none when empty) above it. Names are escaped; a viewport line
// and a font that shrinks with the screen let it read on a phone. The texts are the
// language's.
std::string BestPlayersPage(const PlayerRegister& players, int most, std::string_view made,
                            std::string_view bbs_name = {}, const Catalogue& texts = BuiltInTexts());

}  // namespace zb
