// The sysop chat, run as the F1 hook: both screens become a chat of the operator and the
// caller until either side presses ESC; then the game's screen comes back.
#pragma once

#include "door/time_left_wording.hpp"

namespace zb {

struct Door;

void SysopChat(Door& door);

// Longest single wait of an idle chat. The wait ends at once when either side types; the
// limit only bounds how late a signal or a silently dropped carrier is noticed.
inline constexpr int kChatWaitLimitMs = 60000;

}  // namespace zb
