// The register's players as rows of text: the tool's list, CSV and JSON, and the CSV read
// back. Names and texts are UTF-8; the last allowance day is a date (2026-12-23), "new"
// for a newcomer who has had none, or the bare stamp when it stands for no date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "register/day_stamp_calendar.hpp"
#include "register/player_register.hpp"

namespace zb {

struct PlayerRow {
  int slot = 0;
  std::string name;  // CP437, as stored
  std::int32_t score = 0;
  std::uint8_t games = 0;
  std::int32_t stamp = 0;
};

inline constexpr const char* kCsvHeader = "slot,name,score,games,day";

// The slots in use (day stamp not 0), by slot.
std::vector<PlayerRow> PlayersBySlot(const PlayerRegister& players);
// The same in the bulletins' order: by score, ties to the higher slot.
std::vector<PlayerRow> PlayersByScore(const PlayerRegister& players);
PlayerRow RowOf(const PlayerRegister& players, int slot);

std::string DayText(std::int32_t stamp, const DayStampCalendar& calendar);
// The stamp of a day text as DayText writes it, or nullopt with the reason in `why`.
std::optional<std::int32_t> StampOfDayText(std::string_view text, std::string& why);

std::string ListHeading();
std::string ListLine(const PlayerRow& row, const DayStampCalendar& calendar);

std::string CsvOf(const std::vector<PlayerRow>& rows, const DayStampCalendar& calendar);
std::string JsonOf(const std::vector<PlayerRow>& rows, const DayStampCalendar& calendar);

// Reads a whole CSV as CsvOf writes it (the heading first; CR LF or LF; a UTF-8 byte-order
// mark allowed; names quoted or not). Every line is checked before any is taken: on the
// first bad one, `error` says
// "line N: ..." (or "line N, column C (NAME): ..." for one field) and no rows are given.
struct CsvRead {
  std::vector<PlayerRow> rows;
  std::string error;
};
CsvRead ReadPlayersCsv(std::string_view text);

// Every slot emptied, then each row put in its slot.
void ReplacePlayers(PlayerRegister& players, const std::vector<PlayerRow>& rows);

}  // namespace zb
