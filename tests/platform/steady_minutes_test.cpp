// The minutes of the hour the time accounting counts: placed by the wall clock once, then
// moved on by the steady clock, whatever the wall clock does afterwards.
#include "platform/steady_minutes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zb {
namespace {

constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kSecond = 1000;

struct Step {
  std::int64_t wall_ms_into_hour;
  std::int64_t steady_ms;
  int minute;
  int ms_to_next;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(SteadyMinutes, WallClockStepsNeitherCostNorGiveMinutes) {
  // clang-format off
  const Case cases[] = {
      {"TimeRunsOn", {{10 * kMinute + 30 * kSecond, 5000, 10, 30000},
                      {10 * kMinute + 90 * kSecond, 5000 + kMinute, 11, 30000}}},
      // An NTP step back of a second just past a minute: still that minute, not the one before.
      {"SteppedBackAcrossTheMinute", {{11 * kMinute + 200, 0, 11, 59800},
                                      {10 * kMinute + 59 * kSecond + 300, 100, 11, 59700},
                                      {11 * kMinute + 600, kMinute, 12, 59800}}},
      // The sysop sets the clock an hour and a half on: no minute goes by.
      {"SteppedForward", {{59 * kMinute + 59 * kSecond, 0, 59, 1000},
                          {29 * kMinute + 59 * kSecond + 500, 500, 59, 500},
                          {0, 1000, 0, kMinute}}},
      {"PastTheHour", {{59 * kMinute, 0, 59, kMinute}, {0, 61 * kMinute, 0, kMinute}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SteadyMinutes minutes;
    for (const Step& s : c.steps) {
      const SteadyMinutes::Reading now{s.wall_ms_into_hour, s.steady_ms};
      EXPECT_EQ(minutes.MinuteOfHour(now), s.minute) << c.name << " at " << s.steady_ms;
      EXPECT_EQ(minutes.MsToNextMinute(now), s.ms_to_next) << c.name << " at " << s.steady_ms;
    }
  }
}

}  // namespace
}  // namespace zb
