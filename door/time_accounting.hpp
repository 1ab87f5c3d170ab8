// Time accounting and the status line: the minutes left are counted down by the minutes
// of the clock inside the key waits; row 25 of video memory shows title, minutes left,
// the caller's name and the door layer's version, and is never sent to the caller.
#pragma once

#include <cstdint>
#include <string>

namespace zb {

struct Door;

inline constexpr int kDoorLayerVersion = 20;  // shown as 2.0

// The minutes-left text as the tick counts it: its number, low 16 bits.
std::uint16_t MinutesLeftCount(const Door& door);

// The minutes left as the caller was told them: 0 for a visit that came with none (its
// tick counts down from 65535 without ever showing that to the caller).
std::uint16_t MinutesLeftAsTold(const Door& door);

// Under plain lines the caller is told the minutes left as they fall to 5, 2 and 1
// minutes: true when a tick from `before` to `after` passes one of those marks.
bool TimeLeftWarningDue(std::uint16_t before, std::uint16_t after);

void TimeAccountingStart(Door& door);
void MinuteTick(Door& door);
// How long a key wait may sleep before the minute tick has a minute to count (and with
// it the time-up and the inactivity steps): 0 when the clock has already left the last
// counted minute, -1 when the clock cannot say.
int MsToNextMinuteTick(Door& door);
void StatusLinePreparation(Door& door);
void DrawStatusLine(Door& door);

// The 80 characters of row 25 as DrawStatusLine writes them (CP437).
std::string StatusLineText(const Door& door);

}  // namespace zb
