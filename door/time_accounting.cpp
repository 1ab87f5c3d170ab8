// Minute tick, status-line preparation and drawing.
#include "door/time_accounting.hpp"

#include <cstdint>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/hooks.hpp"
#include "door/terminal_io.hpp"
#include "platform/clock.hpp"

namespace zb {
namespace {

constexpr std::uint8_t kStatusAttribute = 0x1F;
const std::string kSeparator = " \xB3 ";

std::string Padded(const std::string& text, std::size_t spaces, std::size_t width) {
  return (text + std::string(spaces, ' ')).substr(0, width);
}

}  // namespace

std::uint16_t MinutesLeftCount(const Door& door) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(TextToLong(door.minutes_left_text)) & 0xFFFF);
}

std::uint16_t MinutesLeftAsTold(const Door& door) { return door.info.minutes_left == 0 ? 0 : MinutesLeftCount(door); }

void TimeAccountingStart(Door& door) {
  door.last_seen_minute = static_cast<std::uint16_t>(door.clock.MinuteOfHour());
  if (TextToLong(door.minutes_left_text) == 0) door.minutes_left_text = "65535";
  MinuteTick(door);
}

bool TimeLeftWarningDue(std::uint16_t before, std::uint16_t after) {
  if (after == 0 || after >= before) return false;
  for (const int mark : {5, 2, 1}) {
    if (after <= mark && mark < before) return true;
  }
  return false;
}

void MinuteTick(Door& door) {
  const auto minute = static_cast<std::uint16_t>(door.clock.MinuteOfHour() % 60);
  std::uint16_t count = MinutesLeftCount(door);
  if (minute != door.last_seen_minute) {
    const std::uint16_t before = count;
    while (door.last_seen_minute != minute) {
      if (count > 0) --count;
      if (door.inactivity_counter > 0) ++door.inactivity_counter;
      door.last_seen_minute = static_cast<std::uint16_t>((door.last_seen_minute + 1) % 60);
    }
    door.minutes_left_text = Padded(LongToText(count), 10, 6);
    DrawStatusLine(door);
    if (door.plain_lines && TimeLeftWarningDue(before, count)) {
      FsayLine(door, count == 1 ? door.texts.Say(Text::kPlainOneMinuteLeft)
                                : door.texts.Say(Text::kPlainMinutesLeft, {std::to_string(count)}));
    }
  }
  if (count == 0) RaiseError(door, 2);
}

int MsToNextMinuteTick(Door& door) {
  // Asked before the minute: a minute that changes between the two readings then shows
  // as a minute to count now rather than as a whole minute to sleep.
  const int ms = door.clock.MsToNextMinute();
  if (door.clock.MinuteOfHour() % 60 != door.last_seen_minute) return 0;
  // One millisecond past the change, so the pass that wakes there finds the new minute.
  return ms < 0 ? -1 : ms + 1;
}

void StatusLinePreparation(Door& door) {
  door.console.Window(1, 1, 80, 24);
  door.title_text = Padded(door.title_text, 30, 26);
  door.status_name = Padded(door.status_name, 30, 22);
  door.minutes_left_text = Padded(door.minutes_left_text, 8, 6);
  DrawStatusLine(door);
}

std::string StatusLineText(const Door& door) {
  const std::string version = std::to_string(kDoorLayerVersion / 10) + "." + std::to_string(kDoorLayerVersion % 10);
  std::string line = door.title_text + kSeparator + door.minutes_left_text + kSeparator + door.status_name +
                     kSeparator + door.texts.Say(Text::kStatusUsing, {version});
  return line.substr(0, 80);
}

void DrawStatusLine(Door& door) {
  // A line drawn before the preparation has fitted the fields can be short; the rest of
  // the row is blanked so the bar stays whole.
  const std::string line = StatusLineText(door);
  for (int column = 1; column <= kScreenColumns; ++column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    const char ch = i < line.size() ? line[i] : ' ';
    door.console.PutCell(column, 25, static_cast<std::uint8_t>(ch), kStatusAttribute);
  }
}

}  // namespace zb
