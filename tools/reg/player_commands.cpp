// zorbeln-reg's commands on the players: list, top, show, rename, delete, set,
// reset-day and prune.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "game/best_players_page.hpp"
#include "game/catalogue_choice.hpp"
#include "game/settings.hpp"
#include "platform/cp437.hpp"
#include "register/register_file.hpp"
#include "register/register_names.hpp"
#include "register/register_table.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {

// Carries out the commands on players, which either read or change the register. List, Top and
// Show load a copy, print from it and save nothing. Rename, Delete, Set and ResetDay give
// ChangePlayer a function that works on the slot it found and returns an error line, or an empty
// string to let the save go ahead. Prune may touch many slots, so it goes to ChangeAndPublish
// itself. Options and their numbers are parsed before the register is loaded.
int List(const Args& args, const Tool& tool) {
  bool all = false;
  bool by_score = false;
  std::optional<std::string> board;
  for (std::size_t i = 0; i < args.size(); ++i) {
    int error = 0;
    if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--by-score") {
      by_score = true;
    } else if (TakeBoardOption(args, i, board, error)) {
      // TakeBoardOption also returns true for a --board whose tag is missing or bad; the usage
      // error is printed by then and error holds the exit status.
      if (error != 0) return error;
    } else {
      return UnknownArgument(args[i]);
    }
  }
  auto players = Load();
  // Players of other boards are cleared from the copy while the rest keep their slots, so --all
  // together with --board lists the others' slots as free.
  if (board) players = OnlyBoard(*players, *board);
  Print(ListHeading());
  // Free slots appear only in slot order: with --by-score given as well, --all has no effect.
  if (all && !by_score) {
    for (int slot = 1; slot <= kRecordCount; ++slot) {
      if (players->DayStamp(slot) != 0) {
        Print(Describe(*players, slot, tool));
      } else {
        char line[32];
        std::snprintf(line, sizeof line, "%4d  free\n", slot);
        Print(line);
      }
    }
    return 0;
  }
  for (const PlayerRow& row : by_score ? PlayersByScore(*players) : PlayersBySlot(*players))
    Print(ListLine(row, tool.calendar));
  return 0;
}

int Top(const Args& args, const Tool& tool) {
  bool html = false;
  int most = kDefaultTop;
  std::optional<std::string> board;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    int error = 0;
    if (arg == "--html") {
      html = true;
    } else if (TakeBoardOption(args, i, board, error)) {
      if (error != 0) return error;
    } else if (const auto n = Number(arg); n && *n >= 1 && *n <= kRecordCount) {
      // The range test before this makes the cast from long long lossless. A later number replaces
      // an earlier one, so "top 5 20" lists up to 20.
      most = static_cast<int>(*n);
    } else {
      return UsageError(InQuotes(arg) + " is neither --html nor a number of players from 1 to " +
                        std::to_string(kRecordCount));
    }
  }
  auto players = Load();
  if (board) players = OnlyBoard(*players, *board);
  if (html) {
    // The door folder's settings name the BBS on the page and its language, as the
    // bulletin writer's do.
    const auto settings = TryReadSettings();
    const CatalogueChoice language = ChooseFolderCatalogue(settings);
    // Without settings the page gets an empty BBS name; with them the name is converted from code
    // page 437 to UTF-8.
    Print(BestPlayersPage(*players, most, MadeText(), settings ? Utf8FromCp437(settings->page_bbs_name) : "",
                          language.texts));
    return 0;
  }
  const std::string list = TopList(*players, most);
  // TopList gives an empty string when nobody is listed, and then a sentence is printed instead of
  // nothing.
  Print(list.empty() ? "no player in " + tool.file_label + " has any points yet\n" : list);
  return 0;
}

int Show(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 1, "NAME")) return *wrong;
  const std::string_view name = args[0];
  const auto players = Load();
  std::string why;
  const auto slot = FindPlayer(*players, name, why, tool);
  if (!slot) return Fail(why);
  Print(ListHeading() + Describe(*players, *slot, tool));
  return 0;
}

int Rename(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 2, "OLD NEW")) return *wrong;
  const std::string_view old_name = args[0];
  const std::string_view new_name = args[1];
  std::string why;
  // Converted before the lock is taken, so a name that cannot be stored ends the command without
  // touching the register.
  const auto stored = StoredNameFromUtf8(new_name, why);
  if (!stored) return Fail(why);
  return ChangePlayer(old_name, tool, [&](PlayerRegister& players, int slot, std::string& report) -> std::string {
    // The new name may still find the player being renamed, which is no clash; only a different
    // slot is. The error line returned here stops the save, so two slots do not end up answering
    // to one name.
    if (const auto other = players.FindByName(*stored); other && *other != slot)
      return std::string("\"").append(NameAsUtf8(*stored)).append("\" is already the player of slot ") +
             std::to_string(*other);
    players.SetName(slot, *stored);
    report = Describe(players, slot, tool);
    return {};
  });
}

int Delete(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 1, "NAME")) return *wrong;
  const std::string_view name = args[0];
  return ChangePlayer(name, tool, [&](PlayerRegister& players, int slot, std::string& report) -> std::string {
    // Described before ClearSlot, which empties the record this line is made from.
    report = "deleted: " + Describe(players, slot, tool);
    players.ClearSlot(slot);
    return {};
  });
}

int Set(const Args& words, const Tool& tool) {
  if (words.empty()) return UsageError("NAME is missing (set NAME [--score N] [--games N])");
  const std::string_view name = words[0];
  const Args args(words.begin() + 1, words.end());
  std::optional<std::int32_t> score;
  std::optional<std::uint8_t> games;
  // Words go in pairs, with i on the option and i + 1 on its value: for "--score 500 --games 3" i
  // is 0, then 2. An option given twice keeps its last value.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (args[i] != "--score" && args[i] != "--games") return UnknownArgument(args[i]);
    if (i + 1 >= args.size()) return UsageError(std::string(args[i]) + " needs a number after it");
    const auto n = Number(args[i + 1]);
    if (args[i] == "--score") {
      // Number yields a long long, so 2147483648 is still parsed and is refused here; without the
      // test the cast would not keep its value.
      if (!n || *n < 0 || *n > std::numeric_limits<std::int32_t>::max())
        return Fail("the score must be a whole number from 0 to 2147483647");
      score = static_cast<std::int32_t>(*n);
    } else if (args[i] == "--games") {
      if (!n || *n < 0 || *n > 255) return Fail("games left must be a whole number from 0 to 255");
      games = static_cast<std::uint8_t>(*n);
    }
  }
  if (!score && !games) return UsageError("--score N or --games N is missing (set NAME [--score N] [--games N])");
  return ChangePlayer(name, tool, [&](PlayerRegister& players, int slot, std::string& report) -> std::string {
    // An option that was not given leaves its field alone: "set NAME --games 3" keeps the score.
    if (score) players.SetScore(slot, *score);
    if (games) players.SetGamesLeft(slot, *games);
    report = Describe(players, slot, tool);
    return {};
  });
}

// Yesterday's stamp differs from today's and from both markers, so the next visit gives
// the day's allowance again, without the newcomer's bonus.
int ResetDay(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 1, "NAME")) return *wrong;
  const std::string_view name = args[0];
  return ChangePlayer(name, tool, [&](PlayerRegister& players, int slot, std::string& report) -> std::string {
    // A player whose stamp is not today's keeps it, and the command still succeeds and prints the
    // row.
    if (players.DayStamp(slot) == tool.calendar.TodayStamp()) {
      // AddDays handles the turn of a month or year: the day before 1 March is in February, where
      // subtracting 1 from the day number would give 0.
      const CivilDate yesterday = AddDays(tool.calendar.Today(), -1);
      players.SetDayStamp(slot, DayStampOf(yesterday.year, yesterday.month, yesterday.day));
    }
    report = Describe(players, slot, tool);
    return {};
  });
}

int Prune(const Args& args, const Tool& tool) {
  std::optional<long long> days;
  bool dry_run = false;
  std::optional<std::string> board;
  for (std::size_t i = 0; i < args.size(); ++i) {
    int error = 0;
    if (TakeBoardOption(args, i, board, error)) {
      if (error != 0) return error;
    } else if (args[i] == "--dry-run") {
      dry_run = true;
    } else if (args[i] == "--unseen-days" && i + 1 < args.size()) {
      days = Number(args[++i]);
      // The upper limit counts 366 days for each of the kStampYearsBack years, so leap years
      // cannot make a full span too long to ask for.
      if (!days || *days < 0 || *days > 366 * kStampYearsBack)
        return Fail("--unseen-days takes a number of days from 0 to " + std::to_string(366 * kStampYearsBack));
    } else if (args[i] == "--unseen-days") {
      return UsageError("--unseen-days needs a number of days after it");
    } else {
      return UnknownArgument(args[i]);
    }
  }
  if (!days) return UsageError("--unseen-days N is missing (prune --unseen-days N [--board TAG] [--dry-run])");
  auto unseen = [&](const PlayerRegister& players, int slot) {
    if (board && !PlayerOfBoard(players.Name(slot), *board)) return false;
    const auto date = tool.calendar.DateOf(players.DayStamp(slot));
    // Strictly more than N days: with N at 30, a player last seen 30 days ago stays and one of 31
    // days ago goes. A stamp that gives no date does not count as unseen.
    return date && DaysBetween(*date, tool.calendar.Today()) > *days;
  };
  std::string report;
  auto prune = [&](PlayerRegister& players) {
    int removed = 0;
    // The string lives outside this function, so it is emptied for each run, as the count is.
    report.clear();
    for (int slot = 1; slot <= kRecordCount; ++slot) {
      // Stamps of 0 or below are passed over before any date is worked out; 0 is a free slot.
      if (players.DayStamp(slot) <= 0 || !unseen(players, slot)) continue;
      report += (dry_run ? "would remove: " : "removed: ") + Describe(players, slot, tool);
      // A dry run clears the slot too, but only in the copy from Load, which is not saved. Both
      // ways share this loop, so they pick players by the same rule.
      players.ClearSlot(slot);
      ++removed;
    }
    return removed;
  };
  if (dry_run) {
    const auto players = Load();
    const int n = prune(*players);
    Print(report + std::to_string(n) + " player(s) would be removed\n");
    return 0;
  }
  int removed = 0;
  ChangeAndPublish([&](PlayerRegister& players) {
    removed = prune(players);
    // With nobody removed this is false, so the register is not saved and neither bulletins nor
    // audit lines are written.
    return removed > 0;
  });
  Print(report + std::to_string(removed) + " player(s) removed\n");
  return 0;
}

}  // namespace zb::reg
