// The minutes left as an English phrase of weeks, days, hours and minutes, for the
// heading of the sysop chat.
#pragma once

#include <cstdint>
#include <string>

namespace zb {

struct Door;

// "6 weeks, 3 days, 12 hours and 15 minutes."; empty for 0.
std::string TimeLeftWording(std::uint16_t minutes);

// The same for the door's minutes-left text, counted like the minute tick counts it.
std::string TimeLeftWording(const Door& door);

}  // namespace zb
