// Weeks, days, hours and minutes joined into one phrase: the last two parts are joined by
// " and " only when the last is the next smaller unit; a phrase ending in hours or
// minutes gets a full stop.
#include "door/time_left_wording.hpp"

#include "door/time_accounting.hpp"

namespace zb {
namespace {

constexpr unsigned kMinutesPerWeek = 10080;
constexpr unsigned kMinutesPerDay = 1440;
constexpr unsigned kMinutesPerHour = 60;

std::string UnitPhrase(unsigned count, const char* one, const char* unit_plural) {
  if (count > 1) return std::to_string(count) + " " + unit_plural;
  if (count == 1) return one;
  return {};
}

}  // namespace

std::string TimeLeftWording(std::uint16_t minutes_left) {
  unsigned rest = minutes_left;
  const unsigned weeks = rest / kMinutesPerWeek;
  rest %= kMinutesPerWeek;
  const unsigned days = rest / kMinutesPerDay;
  rest %= kMinutesPerDay;
  const unsigned hours = rest / kMinutesPerHour;
  const unsigned minutes = rest % kMinutesPerHour;

  std::string phrase = UnitPhrase(weeks, "a week", "weeks");
  if (weeks > 0) {
    if (minutes > 0 || hours > 0) {
      phrase += ", ";
    } else if (days > 0) {
      phrase += " and ";
    }
  }
  phrase += UnitPhrase(days, "a day", "days");
  if (days > 0) {
    if (minutes > 0) {
      phrase += ", ";
    } else if (hours > 0) {
      phrase += " and ";
    }
  }
  phrase += UnitPhrase(hours, "a hour", "hours");
  if (hours > 0) phrase += minutes > 0 ? " and " : ".";
  phrase += UnitPhrase(minutes, "a minute", "minutes");
  if (minutes > 0) phrase += ".";
  return phrase;
}

std::string TimeLeftWording(const Door& door) { return TimeLeftWording(MinutesLeftCount(door)); }

}  // namespace zb
