// The host clock: local time of day, the date, and poll()-based waits.
#include <poll.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/clock.hpp"
#include "platform/signals.hpp"

namespace zb {
namespace {

// The minute and the time to the next one come from the same reading of the same clock,
// so a wait that ends at the next minute finds that minute there.
struct LocalReading {
  std::tm tm{};
  long nanoseconds = 0;
};

LocalReading LocalNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  LocalReading now;
  ::localtime_r(&ts.tv_sec, &now.tm);
  now.nanoseconds = ts.tv_nsec;
  return now;
}

// Both clocks read back to back, for the minutes of the hour.
SteadyMinutes::Reading MinutesReading() {
  const LocalReading wall = LocalNow();
  timespec steady{};
  ::clock_gettime(CLOCK_MONOTONIC, &steady);
  const int second = wall.tm.tm_sec < 60 ? wall.tm.tm_sec : 59;  // a leap second ends its minute
  SteadyMinutes::Reading now;
  now.wall_ms_into_hour = (wall.tm.tm_min * 60LL + second) * 1000 + wall.nanoseconds / 1000000;
  now.steady_ms = static_cast<std::int64_t>(steady.tv_sec) * 1000 + steady.tv_nsec / 1000000;
  return now;
}

}  // namespace

int SystemClock::MinuteOfHour() { return minutes_.MinuteOfHour(MinutesReading()); }

CivilDate SystemClock::Today() {
  const std::tm tm = LocalNow().tm;
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::uint64_t SystemClock::Seed() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000007ULL + static_cast<std::uint64_t>(ts.tv_nsec);
}

int SystemClock::MsToNextMinute() { return minutes_.MsToNextMinute(MinutesReading()); }

void SystemClock::SleepMs(int ms) {
  if (ms <= 0) return;
  timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  timespec rem{};
  while (::nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

void SystemClock::WaitForInput(std::span<const int> fds, int ms) { WaitForInputOrRoom(fds, -1, ms); }

void SystemClock::WaitForInputOrRoom(std::span<const int> fds, int out_fd, int ms) {
  std::vector<pollfd> pfds;
  for (const int fd : fds) {
    if (fd >= 0) pfds.push_back({fd, POLLIN, 0});
  }
  if (out_fd >= 0) pfds.push_back({out_fd, POLLOUT, 0});
  const int wake = SignalWakeFd();
  if (wake >= 0) pfds.push_back({wake, POLLIN, 0});
  ::poll(pfds.data(), pfds.size(), ms);
  // The flags keep the signal; the pipe only had to end this wait.
  if (wake >= 0) DrainSignalWake();
}

}  // namespace zb
