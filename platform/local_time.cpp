// The local time and its offset from UTC.
#include "platform/local_time.hpp"

#include <cstdio>

namespace zb {

std::tm LocalTimeNow() { return LocalTimeAt(std::time(nullptr)); }

std::tm LocalTimeAt(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::string UtcOffsetText(const std::tm& local_time) {
  const long offset = local_time.tm_gmtoff;
  // The sign is taken off before the division and printed on its own: -12600 seconds give 210
  // minutes, so 3 and 30. Seconds short of a whole minute are dropped.
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return zone;
}

}  // namespace zb
