// The host clock: local time of day, the date, and poll()-based waits.
#include <poll.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/clock.hpp"

namespace zb {
namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return tm;
}

}  // namespace

int SystemClock::MinuteOfHour() { return LocalNow().tm_min; }

CivilDate SystemClock::Today() {
  const std::tm tm = LocalNow();
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::uint64_t SystemClock::Seed() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000007ULL + static_cast<std::uint64_t>(ts.tv_nsec);
}

void SystemClock::SleepMs(int ms) {
  if (ms <= 0) return;
  timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  timespec rem{};
  while (::nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

void SystemClock::WaitForInput(std::span<const int> fds, int ms) {
  std::vector<pollfd> pfds;
  for (const int fd : fds) {
    if (fd >= 0) pfds.push_back({fd, POLLIN, 0});
  }
  ::poll(pfds.data(), pfds.size(), ms);
}

}  // namespace zb
