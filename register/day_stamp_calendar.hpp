// Day stamps back to dates. A stamp keeps only the low 16 bits of 10000*year + 100*month
// + day, so the same stamp comes back about every six and a half years; read from a
// given day, a stamp stands for the one date between five years before and one year
// after it that has this stamp. The two days whose stamp is moved off the markers
// (65536 and 65537) are unique and always found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/clock.hpp"

namespace zb {

inline constexpr int kStampYearsBack = 5;
inline constexpr int kStampYearsAhead = 1;

// Whole days from `from` to `to` (negative when `to` is earlier).
int DaysBetween(CivilDate from, CivilDate to);
CivilDate AddDays(CivilDate date, int days);
bool IsValidDate(CivilDate date);
std::string IsoDate(CivilDate date);  // 2026-12-24

class DayStampCalendar {
 public:
  explicit DayStampCalendar(CivilDate today);

  CivilDate Today() const { return today_; }
  std::int32_t TodayStamp() const;
  // The date the stamp stands for, or nullopt (a marker, or no date of the window).
  std::optional<CivilDate> DateOf(std::int32_t stamp) const;

 private:
  CivilDate today_;
  std::unordered_map<std::int32_t, CivilDate> dates_;
};

}  // namespace zb
