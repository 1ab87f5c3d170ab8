// Checks a register file's bytes record by record.
#include "register/register_check.hpp"

#include <algorithm>
#include <map>
#include <memory>

#include "register/day_stamp_calendar.hpp"
#include "register/player_register.hpp"
#include "register/register_names.hpp"

namespace zb {
namespace {

// Goes through a register's slots and collects one line of text per problem, in slot order behind
// a possible line on the size, without changing anything. RegisterProblems tests the size before
// it loads the bytes, lets CheckRecord judge each slot by itself, and compares names across slots
// on its own.
std::string Slot(int slot) { return "slot " + std::to_string(slot) + ": "; }

std::string Quoted(const std::string& cp437) { return std::string("\"").append(NameAsUtf8(cp437)).append("\""); }

void CheckRecord(const PlayerRegister& players, int slot, const DayStampCalendar& calendar,
                 std::optional<int> most_games, std::vector<std::string>& problems) {
  const std::int32_t stamp = players.DayStamp(slot);
  if (stamp == 0) {
    // Only the score matters in a free slot; its name is skipped, since an empty record holds
    // filler there.
    if (players.Score(slot) != 0)
      problems.push_back(Slot(slot) + "free, but holds the score " + std::to_string(players.Score(slot)));
    return;
  }
  // The raw length byte is needed here, because Name cuts at 30 and would hide a longer one.
  const auto length = players.NameLength(slot);
  if (length > kNameWidth) {
    problems.push_back(Slot(slot) + "name length " + std::to_string(length) + ", at most 30");
  } else {
    const std::string name = players.Name(slot);
    if (NormalisedName(name) != name)
      problems.push_back(Slot(slot) + "the name " + Quoted(name) +
                         " is not upper-cased or ends in spaces; no visit finds it");
  }
  // There is no return here, so a record with a negative stamp still has its score and games
  // checked.
  if (stamp < 0) problems.push_back(Slot(slot) + "negative day stamp " + std::to_string(stamp));
  if (players.Score(slot) < 0) problems.push_back(Slot(slot) + "negative score " + std::to_string(players.Score(slot)));
  if (most_games && players.GamesLeft(slot) > *most_games) {
    problems.push_back(Slot(slot) + std::to_string(players.GamesLeft(slot)) + " games left, a day gives at most " +
                       std::to_string(*most_games));
  }
  // Stamps 0 and 1 are markers, not days. Others hold just the low 16 bits of a date, which cannot
  // be worked back from the number alone, so the calendar built on `today` looks them up.
  if (stamp > 1) {
    const auto date = calendar.DateOf(stamp);
    if (!date) {
      problems.push_back(Slot(slot) + "day stamp " + std::to_string(stamp) + " is no date of the last " +
                         std::to_string(kStampYearsBack) + " years");
    } else if (DaysBetween(calendar.Today(), *date) > 0) {
      problems.push_back(Slot(slot) + "day stamp " + std::to_string(stamp) + " is " + IsoDate(*date) + ", after today");
    }
  }
}

}  // namespace

std::vector<std::string> RegisterProblems(std::string_view file, CivilDate today, std::optional<int> most_games,
                                          std::optional<std::uint64_t> file_size) {
  std::vector<std::string> problems;
  const std::uint64_t size = file_size.value_or(file.size());
  if (size != static_cast<std::uint64_t>(kRegisterSize)) {
    problems.push_back("the file holds " + std::to_string(size) + " bytes, not " + std::to_string(kRegisterSize));
    // A file of 64001 bytes gets the size line and is still checked slot by slot; with 63999 there
    // is no full register to load, so the size line is all.
    if (file.size() < static_cast<std::size_t>(kRegisterSize)) return problems;
  }
  auto players = std::make_unique<PlayerRegister>();
  players->Load(file);
  const DayStampCalendar calendar(today);
  std::map<std::string, int> first_of_name;
  for (int slot = 1; slot <= kRecordCount; ++slot) {
    CheckRecord(*players, slot, calendar, most_games, problems);
    // Slots FindByName passes over cannot hide another player's record, so they stay out of the
    // name comparison.
    if (players->DayStamp(slot) <= 0) continue;
    const std::string name = players->Name(slot);
    // emplace keeps the first slot of a name: one held in slots 5, 9 and 12 gives a line for 9 and
    // one for 12, both pointing to 5.
    const auto [seen, added] = first_of_name.emplace(name, slot);
    if (!added) {
      problems.push_back(Slot(slot) + "the name " + Quoted(name) + " is also in slot " + std::to_string(seen->second) +
                         ", which visits find first");
    }
  }
  return problems;
}

}  // namespace zb
