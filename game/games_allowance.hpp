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

// The games a caller is granted on the first visit of a day, for the allowance as the
// settings keep it (its low 8 bits): never fewer than three.
inline std::uint8_t GamesADay(std::uint8_t allowance) { return std::max(allowance, kLeastAllowance); }

// The games a newcomer holds with the bonus on top: the byte stops at its top instead of
// wrapping (254 + 2 would leave 0 games).
inline std::uint8_t WithNewcomerBonus(std::uint8_t games) {
  return static_cast<std::uint8_t>(std::min<int>(games + kNewcomerBonus, kMostGamesLeft));
}

// The most games a record may hold after a visit: a day's games and the newcomer's
// bonus; nullopt when the allowance does not read as a number.
inline std::optional<int> MostGamesARecordHolds(const Settings& settings) {
  if (!settings.daily_allowance) return std::nullopt;
  return WithNewcomerBonus(GamesADay(*settings.daily_allowance));
}

// The same by the door folder's settings file; nullopt also when there is none or it
// cannot be read (the games then go unchecked).
inline std::optional<int> MostGamesBySettingsFile() {
  const auto settings = TryReadSettings();
  if (!settings) return std::nullopt;
  return MostGamesARecordHolds(*settings);
}

}  // namespace zb
