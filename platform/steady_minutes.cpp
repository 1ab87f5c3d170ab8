// Minutes of the hour on a steady clock, placed by the wall clock once.
#include "platform/steady_minutes.hpp"

namespace zb {
namespace {

constexpr std::int64_t kMinuteMs = 60000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;

}  // namespace

std::int64_t SteadyMinutes::MsIntoHour(const Reading& now) {
  if (!hour_began_) hour_began_ = now.steady_ms - now.wall_ms_into_hour;
  return ((now.steady_ms - *hour_began_) % kHourMs + kHourMs) % kHourMs;
}

int SteadyMinutes::MinuteOfHour(const Reading& now) { return static_cast<int>(MsIntoHour(now) / kMinuteMs); }

int SteadyMinutes::MsToNextMinute(const Reading& now) {
  return static_cast<int>(kMinuteMs - MsIntoHour(now) % kMinuteMs);
}

}  // namespace zb
