// The games a caller gets: the day's allowance from the settings (never fewer than
// three), the newcomer's bonus on top on the first visit, and the one-byte count the
// register keeps them in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "game/settings.hpp"

namespace zb {

inline constexpr std::uint8_t kLeastAllowance = 3;
inline constexpr std::uint8_t kNewcomerBonus = 2;
inline constexpr std::uint8_t kMostGamesLeft = 255;  // the register keeps games left in one byte

// The most games a record may hold after a visit: a day's allowance and the newcomer's
// bonus; nullopt when the allowance does not read as a number.
inline std::optional<int> MostGamesARecordHolds(const Settings& settings) {
  if (!settings.daily_allowance) return std::nullopt;
  const int allowance = std::max<int>(*settings.daily_allowance, kLeastAllowance);
  return std::min<int>(allowance + kNewcomerBonus, kMostGamesLeft);
}

}  // namespace zb
