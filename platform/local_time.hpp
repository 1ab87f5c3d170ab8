// The local time as the door's logs, pages and file names write it.
#pragma once

#include <ctime>
#include <string>

namespace zb {

// The local time now, by the C library's clock and time zone.
std::tm LocalTimeNow();

// The local time at `when`, by the C library's time zone.
std::tm LocalTimeAt(std::time_t when);

// "+02:00", "-03:30", "+00:00": how far `local_time` stands from UTC.
std::string UtcOffsetText(const std::tm& local_time);

}  // namespace zb
