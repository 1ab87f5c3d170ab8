// The minutes left as a phrase of weeks, days, hours and minutes in the door's language
// (English built in), for the heading of the sysop chat.
#pragma once

#include <cstdint>
#include <string>

#include "door/catalogue.hpp"

namespace zb {

struct Door;

// "6 weeks, 3 days, 12 hours and 15 minutes."; empty for 0. CP437.
std::string TimeLeftWording(std::uint16_t minutes, const Catalogue& texts = BuiltInTexts());

// The same for the door's minutes-left text, counted like the minute tick counts it.
std::string TimeLeftWording(const Door& door);

}  // namespace zb
