// zorbeln-reg: the player register tool for sysops. Works on zorbeln.usr in the current
// folder (or -f FILE) under the door's own lock, so it is safe while nodes are playing:
// every change re-reads the register under the lock and saves it as a visit does.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/best_players.hpp"
#include "game/best_players_page.hpp"
#include "game/games_allowance.hpp"
#include "game/own_files.hpp"
#include "game/settings.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"
#include "register/day_stamp_calendar.hpp"
#include "register/player_register.hpp"
#include "register/register_check.hpp"
#include "register/register_file.hpp"
#include "register/register_names.hpp"
#include "register/register_table.hpp"

namespace zb {
namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;
constexpr int kDefaultTop = 10;

// On stderr with exit status 2 after a wrong command line; on stdout with 0 when asked.
int Usage(std::FILE* out = stderr) {
  std::fprintf(out,
               "usage: zorbeln-reg [-f FILE] COMMAND\n"
               "  list [--all] [--by-score]       the players, one line each\n"
               "  top [N] | top --html [N]        the best-players list (10 by default)\n"
               "  show NAME                       one player\n"
               "  rename OLD NEW | delete NAME\n"
               "  set NAME [--score N] [--games N]\n"
               "  reset-day NAME                  the next visit gives the day's games again\n"
               "  prune --unseen-days N [--dry-run]\n"
               "  season                          every score to 0, the old list kept in a file\n"
               "  export --csv | --json\n"
               "  import FILE.csv                 the register becomes what the CSV holds\n"
               "  check                           exit 0 when sound, else 1 and one line per problem\n"
               "FILE is zorbeln.usr in the current folder by default; names are UTF-8.\n");
  return out == stdout ? 0 : kUsageError;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "zorbeln-reg: %s\n", text.c_str());
  return kFailed;
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

struct Tool {
  std::string file_label = "zorbeln.usr";  // for messages
  DayStampCalendar calendar{SystemClock().Today()};
};

std::unique_ptr<PlayerRegister> Load() {
  auto players = std::make_unique<PlayerRegister>();
  LoadRegister(*players);
  return players;
}

// A whole decimal number and nothing else.
std::optional<long long> Number(std::string_view text) {
  long long value = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || err != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The slot a visit of this caller would use, or an error line in `why`.
std::optional<int> FindPlayer(const PlayerRegister& players, std::string_view utf8, std::string& why,
                              const Tool& tool) {
  const auto name = StoredNameFromUtf8(utf8, why);
  if (!name) return std::nullopt;
  const auto slot = players.FindByName(*name);
  if (!slot) why = "no player \"" + NameAsUtf8(*name) + "\" in " + tool.file_label;
  return slot;
}

void EmptySlot(PlayerRegister& players, int slot) {
  static const auto empty = [] {
    auto r = std::make_unique<PlayerRegister>();
    r->Clear();
    return r;
  }();
  const auto at = static_cast<std::size_t>((slot - 1) * kRecordSize);
  std::copy_n(empty->Raw().begin() + static_cast<std::ptrdiff_t>(at), kRecordSize,
              players.Raw().begin() + static_cast<std::ptrdiff_t>(at));
}

std::string Describe(const PlayerRegister& players, int slot, const Tool& tool) {
  return ListLine(RowOf(players, slot), tool.calendar);
}

// Runs a change under the lock. `change` returns an error line, or empty for success, and
// adds what it did to `report`, which is printed once the register is saved.
int Change(const std::function<std::string(PlayerRegister&, std::string& report)>& change) {
  std::string error;
  std::string report;
  ChangeRegister([&](PlayerRegister& players) {
    report.clear();
    error = change(players, report);
    return error.empty();
  });
  if (!error.empty()) return Fail(error);
  Print(report);
  return 0;
}

// A change of the one player the door's rules find by `name` (UTF-8), or the reason there
// is none.
int ChangePlayer(std::string_view name, const Tool& tool,
                 const std::function<std::string(PlayerRegister&, int slot, std::string& report)>& change) {
  return Change([&](PlayerRegister& players, std::string& report) -> std::string {
    std::string error;
    const auto slot = FindPlayer(players, name, error, tool);
    if (!slot) return error;
    return change(players, *slot, report);
  });
}

int List(const std::vector<std::string_view>& args, const Tool& tool) {
  bool all = false;
  bool by_score = false;
  for (const auto arg : args) {
    if (arg == "--all") {
      all = true;
    } else if (arg == "--by-score") {
      by_score = true;
    } else {
      return Usage();
    }
  }
  const auto players = Load();
  Print(ListHeading());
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

std::string MadeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string TopList(const PlayerRegister& players, int most) {
  std::string out;
  int rank = 0;
  for (const int slot : SelectBestPlayers(players, most).listed) {
    char head[16];
    std::snprintf(head, sizeof head, "%3d. ", ++rank);
    std::string name = NameAsUtf8(players.Name(slot));
    if (players.Name(slot).size() < kNameWidth) name.append(kNameWidth - players.Name(slot).size(), ' ');
    out += head + name + " " + std::to_string(players.Score(slot)) + "\n";
  }
  return out;
}

int Top(const std::vector<std::string_view>& args) {
  bool html = false;
  int most = kDefaultTop;
  for (const auto arg : args) {
    if (arg == "--html") {
      html = true;
    } else if (const auto n = Number(arg); n && *n >= 1 && *n <= kRecordCount) {
      most = static_cast<int>(*n);
    } else {
      return Usage();
    }
  }
  const auto players = Load();
  Print(html ? BestPlayersPage(*players, most, MadeText()) : TopList(*players, most));
  return 0;
}

int Show(std::string_view name, const Tool& tool) {
  const auto players = Load();
  std::string why;
  const auto slot = FindPlayer(*players, name, why, tool);
  if (!slot) return Fail(why);
  Print(ListHeading() + Describe(*players, *slot, tool));
  return 0;
}

int Rename(std::string_view old_name, std::string_view new_name, const Tool& tool) {
  std::string why;
  const auto stored = StoredNameFromUtf8(new_name, why);
  if (!stored) return Fail(why);
  return ChangePlayer(old_name, tool, [&](PlayerRegister& players, int slot, std::string& report) -> std::string {
    if (const auto other = players.FindByName(*stored); other && *other != slot)
      return std::string("\"").append(NameAsUtf8(*stored)).append("\" is already the player of slot ") +
             std::to_string(*other);
    players.SetName(slot, *stored);
    report = Describe(players, slot, tool);
    return {};
  });
}

int Delete(std::string_view name, const Tool& tool) {
  return ChangePlayer(name, tool, [&](PlayerRegister& players, int slot, std::string& report) -> std::string {
    report = "deleted: " + Describe(players, slot, tool);
    EmptySlot(players, slot);
    return {};
  });
}

int Set(std::string_view name, const std::vector<std::string_view>& args, const Tool& tool) {
  std::optional<std::int32_t> score;
  std::optional<std::uint8_t> games;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Usage();
    const auto n = Number(args[i + 1]);
    if (args[i] == "--score") {
      if (!n || *n < 0 || *n > std::numeric_limits<std::int32_t>::max())
        return Fail("the score must be a whole number from 0 to 2147483647");
      score = static_cast<std::int32_t>(*n);
    } else if (args[i] == "--games") {
      if (!n || *n < 0 || *n > 255) return Fail("games left must be a whole number from 0 to 255");
      games = static_cast<std::uint8_t>(*n);
    } else {
      return Usage();
    }
  }
  if (!score && !games) return Usage();
  return ChangePlayer(name, tool, [&](PlayerRegister& players, int slot, std::string& report) -> std::string {
    if (score) players.SetScore(slot, *score);
    if (games) players.SetGamesLeft(slot, *games);
    report = Describe(players, slot, tool);
    return {};
  });
}

// Yesterday's stamp differs from today's and from both markers, so the next visit gives
// the day's allowance again, without the newcomer's bonus.
int ResetDay(std::string_view name, const Tool& tool) {
  return ChangePlayer(name, tool, [&](PlayerRegister& players, int slot, std::string& report) -> std::string {
    if (players.DayStamp(slot) == tool.calendar.TodayStamp()) {
      const CivilDate yesterday = AddDays(tool.calendar.Today(), -1);
      players.SetDayStamp(slot, DayStampOf(yesterday.year, yesterday.month, yesterday.day));
    }
    report = Describe(players, slot, tool);
    return {};
  });
}

int Prune(const std::vector<std::string_view>& args, const Tool& tool) {
  std::optional<long long> days;
  bool dry_run = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dry-run") {
      dry_run = true;
    } else if (args[i] == "--unseen-days" && i + 1 < args.size()) {
      days = Number(args[++i]);
      if (!days || *days < 0 || *days > 366 * kStampYearsBack)
        return Fail("--unseen-days takes a number of days from 0 to " + std::to_string(366 * kStampYearsBack));
    } else {
      return Usage();
    }
  }
  if (!days) return Usage();
  auto unseen = [&](const PlayerRegister& players, int slot) {
    const auto date = tool.calendar.DateOf(players.DayStamp(slot));
    return date && DaysBetween(*date, tool.calendar.Today()) > *days;
  };
  std::string report;
  auto prune = [&](PlayerRegister& players) {
    int removed = 0;
    report.clear();
    for (int slot = 1; slot <= kRecordCount; ++slot) {
      if (players.DayStamp(slot) <= 0 || !unseen(players, slot)) continue;
      report += (dry_run ? "would remove: " : "removed: ") + Describe(players, slot, tool);
      EmptySlot(players, slot);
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
  ChangeRegister([&](PlayerRegister& players) {
    removed = prune(players);
    return removed > 0;
  });
  Print(report + std::to_string(removed) + " player(s) removed\n");
  return 0;
}

// Creates a new file beside the register for the old season's list; never overwrites.
std::optional<std::string> WriteSeasonFile(const std::string& text, std::string& why) {
  const std::string base = "zorbeln-season-" + IsoDate(SystemClock().Today());
  for (int n = 1; n < 100; ++n) {
    std::string name = base;
    if (n > 1) name.append("-").append(std::to_string(n));
    name += ".txt";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      why = name + ": cannot create: " + std::strerror(errno);
      return std::nullopt;
    }
    const bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    const int err = errno;
    if (::close(fd) != 0 || !ok) {
      ::unlink(name.c_str());
      why = name + ": cannot write: " + std::strerror(ok ? errno : err);
      return std::nullopt;
    }
    return name;
  }
  why = base + ": too many season files of today";
  return std::nullopt;
}

int Season(const Tool& tool) {
  return Change([&](PlayerRegister& players, std::string& report) -> std::string {
    std::string why;
    const std::string text =
        "Zorbelin: PARHAAT PELAAJAT " + MadeText() + " (" + tool.file_label + ")\n" + TopList(players, kDefaultTop);
    const auto file = WriteSeasonFile(text, why);
    if (!file) return why;
    for (int slot = 1; slot <= kRecordCount; ++slot) players.SetScore(slot, 0);
    report = "the old list is in " + *file + "; every score is 0\n";
    return {};
  });
}

int Export(const std::vector<std::string_view>& args, const Tool& tool) {
  if (args.size() != 1 || (args[0] != "--csv" && args[0] != "--json")) return Usage();
  const auto players = Load();
  const auto rows = PlayersBySlot(*players);
  Print(args[0] == "--csv" ? CsvOf(rows, tool.calendar) : JsonOf(rows, tool.calendar));
  return 0;
}

int Import(const std::string& csv_path) {
  const auto text = TryReadFile(csv_path);
  if (!text) return Fail(csv_path + ": cannot read: " + std::strerror(errno));
  const CsvRead read = ReadPlayersCsv(*text);
  if (!read.error.empty()) return Fail(csv_path + ": " + read.error + "; nothing was changed");
  ChangeRegister([&](PlayerRegister& players) {
    ReplacePlayers(players, read.rows);
    return true;
  });
  Print(std::to_string(read.rows.size()) + " player(s) imported\n");
  return 0;
}

int Check(const std::string& host_name, const Tool& tool) {
  const auto bytes = TryReadFile(host_name);
  if (!bytes) return Fail(tool.file_label + ": cannot read: " + std::strerror(errno));
  std::optional<int> most_games;
  // An allowance that does not read as a number leaves the games unchecked.
  if (const auto settings = TryReadSettings()) most_games = MostGamesARecordHolds(*settings);
  const auto problems = RegisterProblems(*bytes, tool.calendar.Today(), most_games);
  for (const std::string& line : problems) Print(tool.file_label + ": " + line + "\n");
  return problems.empty() ? 0 : kFailed;
}

int Run(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  Tool tool;
  std::string host_name = ResolveFileName(kRegisterFileName);
  const std::filesystem::path started_in = std::filesystem::current_path();
  if (args.size() >= 2 && args[0] == "-f") {
    const std::filesystem::path path(args[1]);
    tool.file_label = std::string(args[1]);
    std::error_code err;
    if (path.has_parent_path()) {
      std::filesystem::current_path(path.parent_path(), err);
      if (err) return Fail(path.parent_path().string() + ": " + err.message());
    }
    host_name = path.filename().string();
    UseRegisterFile(host_name);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();
  if (args[0] == "--help" || args[0] == "-h") return Usage(stdout);
  const std::string_view command = args[0];
  const std::vector<std::string_view> rest(args.begin() + 1, args.end());
  SweepOwnTemporariesWithTheRegister();
  try {
    if (command == "list") return List(rest, tool);
    if (command == "top") return Top(rest);
    if (command == "show" && rest.size() == 1) return Show(rest[0], tool);
    if (command == "rename" && rest.size() == 2) return Rename(rest[0], rest[1], tool);
    if (command == "delete" && rest.size() == 1) return Delete(rest[0], tool);
    if (command == "set" && !rest.empty()) return Set(rest[0], {rest.begin() + 1, rest.end()}, tool);
    if (command == "reset-day" && rest.size() == 1) return ResetDay(rest[0], tool);
    if (command == "prune") return Prune(rest, tool);
    if (command == "season" && rest.empty()) return Season(tool);
    if (command == "export") return Export(rest, tool);
    // Named from where the tool was started, not from the register's folder.
    if (command == "import" && rest.size() == 1) return Import((started_in / rest[0]).string());
    if (command == "check" && rest.empty()) return Check(host_name, tool);
  } catch (const ProgramExit& stop) {
    // The door's own readers word their stops for the door's stderr ("Zorbelin: ...").
    std::string_view text = stop.sysop_message;
    if (text.starts_with("Zorbelin: ")) text.remove_prefix(10);
    if (!text.empty()) std::fprintf(stderr, "zorbeln-reg: %.*s\n", static_cast<int>(text.size()), text.data());
    return stop.code == 0 ? kFailed : stop.code;
  }
  return Usage();
}

}  // namespace
}  // namespace zb

int main(int argc, char** argv) { return zb::Run(argc, argv); }
