// The minute of the hour the time accounting counts down by: the wall clock's minute and
// second at the first reading, then moved on by a steady clock alone. A wall clock that is
// stepped (an NTP step, a sysop setting the time) neither costs the caller minutes nor
// gives them any; the wall clock still decides where each minute begins.
#pragma once

#include <cstdint>
#include <optional>

namespace zb {

class SteadyMinutes {
 public:
  // One reading of both clocks: milliseconds into the local hour on the wall clock
  // (0-3599999) and a steady clock's milliseconds since any fixed point.
  struct Reading {
    std::int64_t wall_ms_into_hour = 0;
    std::int64_t steady_ms = 0;
  };

  int MinuteOfHour(const Reading& now);    // 0-59
  int MsToNextMinute(const Reading& now);  // 1-60000

 private:
  std::int64_t MsIntoHour(const Reading& now);
  std::optional<std::int64_t> hour_began_;  // on the steady clock, fixed at the first reading
};

}  // namespace zb
