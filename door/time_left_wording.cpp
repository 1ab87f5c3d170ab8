// Weeks, days, hours and minutes joined into one phrase: the last two parts are joined by
// " and " only when the last is the next smaller unit; a phrase ending in hours or
// minutes gets a full stop.
#include "door/time_left_wording.hpp"

#include "door/door.hpp"
#include "door/time_accounting.hpp"

namespace zb {
namespace {

constexpr unsigned kMinutesPerWeek = 10080;
constexpr unsigned kMinutesPerDay = 1440;
constexpr unsigned kMinutesPerHour = 60;

std::string UnitPhrase(const Catalogue& texts, unsigned count, Text one, Text many) {
  if (count > 1) return texts.Say(many, {std::to_string(count)});
  if (count == 1) return texts.Say(one);
  return {};
}

}  // namespace

std::string TimeLeftWording(std::uint16_t minutes_left, const Catalogue& texts) {
  const std::string and_ = texts.Say(Text::kTimeAnd);
  const std::string comma = texts.Say(Text::kTimeComma);
  const std::string full_stop = texts.Say(Text::kTimeFullStop);
  unsigned rest = minutes_left;
  const unsigned weeks = rest / kMinutesPerWeek;
  rest %= kMinutesPerWeek;
  const unsigned days = rest / kMinutesPerDay;
  rest %= kMinutesPerDay;
  const unsigned hours = rest / kMinutesPerHour;
  const unsigned minutes = rest % kMinutesPerHour;

  std::string phrase = UnitPhrase(texts, weeks, Text::kAWeek, Text::kWeeks);
  if (weeks > 0) {
    if (minutes > 0 || hours > 0) {
      phrase += comma;
    } else if (days > 0) {
      phrase += and_;
    }
  }
  phrase += UnitPhrase(texts, days, Text::kADay, Text::kDays);
  if (days > 0) {
    if (minutes > 0) {
      phrase += comma;
    } else if (hours > 0) {
      phrase += and_;
    }
  }
  phrase += UnitPhrase(texts, hours, Text::kAnHour, Text::kHours);
  if (hours > 0) phrase += minutes > 0 ? and_ : full_stop;
  phrase += UnitPhrase(texts, minutes, Text::kAMinute, Text::kMinutes);
  if (minutes > 0) phrase += full_stop;
  return phrase;
}

std::string TimeLeftWording(const Door& door) { return TimeLeftWording(MinutesLeftCount(door), door.texts); }

}  // namespace zb
