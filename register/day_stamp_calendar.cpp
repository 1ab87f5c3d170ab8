// Dates of day stamps, through the civil calendar of <chrono>.
#include "register/day_stamp_calendar.hpp"

#include <chrono>
#include <cstdio>

#include "register/player_register.hpp"

namespace zb {
namespace {

// Finds the date behind a stamp by lookup, not by calculation. The constructor walks the days
// around `today` and files each under its stamp; DateOf only searches that map, so a calendar
// object is tied to the day it was made for. The arithmetic runs on a count of days and expects
// valid dates, which IsValidDate can tell beforehand.
std::chrono::sys_days SysDays(CivilDate date) {
  return std::chrono::sys_days(std::chrono::year_month_day(std::chrono::year(date.year),
                                                           std::chrono::month(static_cast<unsigned>(date.month)),
                                                           std::chrono::day(static_cast<unsigned>(date.day))));
}

CivilDate FromSysDays(std::chrono::sys_days days) {
  const std::chrono::year_month_day ymd(days);
  return CivilDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace

int DaysBetween(CivilDate from, CivilDate to) { return static_cast<int>((SysDays(to) - SysDays(from)).count()); }

CivilDate AddDays(CivilDate date, int days) { return FromSysDays(SysDays(date) + std::chrono::days(days)); }

bool IsValidDate(CivilDate date) {
  // The bounds come before <chrono>, whose month and day need not keep a large value. ok() then
  // settles the month lengths: 2024-02-29 passes, 2023-02-29 does not.
  if (date.year < 1000 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
    return false;
  return std::chrono::year_month_day(std::chrono::year(date.year),
                                     std::chrono::month(static_cast<unsigned>(date.month)),
                                     std::chrono::day(static_cast<unsigned>(date.day)))
      .ok();
}

std::string IsoDate(CivilDate date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

DayStampCalendar::DayStampCalendar(CivilDate today) : today_(today) {
  // 366 days never fall short of a calendar year: from 2026-12-24 the window runs from 2021-12-20
  // (1830 days back) to 2027-12-25, both ends included.
  const auto first = SysDays(today) - std::chrono::days(366 * kStampYearsBack);
  const auto last = SysDays(today) + std::chrono::days(366 * kStampYearsAhead);
  for (auto day = first; day <= last; day += std::chrono::days(1)) {
    const CivilDate date = FromSysDays(day);
    dates_[DayStampOf(date.year, date.month, date.day)] = date;  // a later date wins
  }
  // The two days moved off the markers, wherever today is.
  for (const CivilDate moved : {CivilDate{2025, 6, 24}, CivilDate{2025, 6, 25}})
    dates_.emplace(DayStampOf(moved.year, moved.month, moved.day), moved);
}

std::int32_t DayStampCalendar::TodayStamp() const { return DayStampOf(today_.year, today_.month, today_.day); }

std::optional<CivilDate> DayStampCalendar::DateOf(std::int32_t stamp) const {
  // 20250624 is 309 * 65536, so the low 16 bits of that day and the next are 0 and 1, the markers;
  // here those two values never name a date.
  if (stamp == 0 || stamp == 1) return std::nullopt;
  const auto found = dates_.find(stamp);
  if (found == dates_.end()) return std::nullopt;
  return found->second;
}

}  // namespace zb
