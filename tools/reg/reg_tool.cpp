// The register tool's shared parts.
#include "tools/reg/reg_tool.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include "door/boards_file.hpp"
#include "game/best_players.hpp"
#include "game/games_allowance.hpp"
#include "game/html_page.hpp"
#include "platform/local_time.hpp"
#include "register/register_check.hpp"
#include "register/register_file.hpp"
#include "register/register_names.hpp"
#include "register/register_table.hpp"

namespace zb::reg {

// Gives the commands their messages with matching exit statuses, their argument parsing and their
// way to the register. A change passes from ChangePlayer, which adds the look-up, to Change, which
// keeps the error and report, and on to ChangeAndPublish; an error line comes back the same way,
// prevents the save and ends in Fail. Commands that only read take a copy from Load. Usage
// messages take the command's name from one shared string, so SetCommandName has to run first for
// them to show it.
int Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: zorbeln-reg [-f FILE] COMMAND | --help | --version\n"
               "  list [--all] [--by-score] [--board TAG]   the players, one line each\n"
               "  top [N] [--board TAG] | top --html [N] [--board TAG]   the best-players list (10 by default)\n"
               "  show NAME                       one player\n"
               "  rename OLD NEW | delete NAME\n"
               "  set NAME [--score N] [--games N]\n"
               "  reset-day NAME                  the next visit gives the day's games again\n"
               "  prune --unseen-days N [--board TAG] [--dry-run]\n"
               "  season                          every score to 0, the old list and bulletins kept dated\n"
               "  export --csv | --json\n"
               "  import FILE.csv                 the register becomes what the CSV holds (old one kept)\n"
               "  check                           exit 0 when sound, else 1 and one line per problem\n"
               "  league init ADDRESS \"BOARD NAME\" | league export | league import | league bulletins\n"
               "                                  the board's part in a league over binkd (see zorbeln-reg(1))\n"
               "  board add TAG \"BOARD NAME\" [--minutes N]   a board whose gate may bring callers over\n"
               "                                  rlogin; prints its new secret once\n"
               "  board list | board remove TAG | board on TAG | board off TAG\n"
               "  board secret TAG [--stdin]      a new secret (printed once), or the one line on stdin\n"
               "FILE is zorbeln.usr in the current folder by default; names are UTF-8. In a door\n"
               "folder every change also rewrites both bulletins and leaves audit lines in zorbeln.log.\n"
               "--board TAG: only the players of that board (\"[TAG]alias\"); boards are in zorbeln.brd.\n");
  return out == stdout ? 0 : kUsageError;
}

namespace {

// The static is built on the first call, so it is ready whenever it is needed. The reference lets
// SetCommandName assign through it.
std::string& CommandName() {
  static std::string name;
  return name;
}

}  // namespace

void SetCommandName(std::string_view name) { CommandName() = std::string(name); }

// The view points into the shared string, so copy it if it must outlast the next SetCommandName.
std::string_view CurrentCommand() { return CommandName(); }

int UsageError(const std::string& why) {
  // Before a command name is set, the message starts with the program's name alone.
  const std::string who = CommandName().empty() ? "zorbeln-reg" : "zorbeln-reg " + CommandName();
  std::fprintf(stderr, "%s: %s\n", who.c_str(), why.c_str());
  return Usage(stderr);
}

std::string InQuotes(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text);
  quoted += '"';
  return quoted;
}

int UnknownArgument(std::string_view arg) { return UsageError("unknown argument " + InQuotes(arg)); }

std::optional<int> WrongCount(const Args& args, std::size_t wanted, std::string_view form) {
  // For the command show and the form NAME this is " (show NAME)"; an empty form adds no blank, as
  // in " (season)".
  const std::string shape = " (" + CommandName() + (form.empty() ? "" : " ") + std::string(form) + ")";
  // args[wanted] is the first surplus word: "show Ann Bob" with 1 wanted names "Bob".
  if (args.size() > wanted) return UsageError(InQuotes(args[wanted]) + " is one word too many" + shape);
  if (args.size() < wanted) return UsageError(std::string(form.empty() ? "a word" : form) + " is missing" + shape);
  return std::nullopt;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "zorbeln-reg: %s\n", text.c_str());
  return kFailed;
}

// Written by length and not as a format, so a percent sign in a player's name comes out as it is.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::unique_ptr<PlayerRegister> Load() {
  auto players = std::make_unique<PlayerRegister>();
  LoadRegister(*players);
  return players;
}

std::optional<long long> Number(std::string_view text) {
  long long value = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end must be compared to
  // refuse "12a". It accepts a minus sign, so "-5" gives -5 and callers must check the range
  // themselves; a plus sign, a leading blank or a value too big for long long gives nullopt.
  if (text.empty() || err != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> FindPlayer(const PlayerRegister& players, std::string_view utf8, std::string& why,
                              const Tool& tool) {
  const auto name = StoredNameFromUtf8(utf8, why);
  if (!name) return std::nullopt;
  const auto slot = players.FindByName(*name);
  // Shows the name converted back from its stored form, which is what was searched for, not the
  // words as typed.
  if (!slot) why = "no player \"" + NameAsUtf8(*name) + "\" in " + tool.file_label;
  return slot;
}

std::string Describe(const PlayerRegister& players, int slot, const Tool& tool) {
  return ListLine(RowOf(players, slot), tool.calendar);
}

int Change(const std::function<std::string(PlayerRegister&, std::string& report)>& change) {
  std::string error;
  std::string report;
  ChangeAndPublish([&](PlayerRegister& players) {
    report.clear();
    error = change(players, report);
    // An error line turns into false, which keeps the register from being saved; the text itself
    // reaches the caller through the captured string.
    return error.empty();
  });
  if (!error.empty()) return Fail(error);
  // Printed only after ChangeAndPublish has returned, so a save that ends in an exception leaves
  // no report of a change that did not happen.
  Print(report);
  return 0;
}

int ChangePlayer(std::string_view name, const Tool& tool,
                 const std::function<std::string(PlayerRegister&, int slot, std::string& report)>& change) {
  return Change([&](PlayerRegister& players, std::string& report) -> std::string {
    std::string error;
    // Looked up inside the change, on the register loaded under the lock. A slot found earlier
    // could have been freed or given to another player by a visit in between.
    const auto slot = FindPlayer(players, name, error, tool);
    if (!slot) return error;
    return change(players, *slot, report);
  });
}

std::vector<std::string> ProblemsOf(std::string_view bytes, const Tool& tool, std::optional<std::uint64_t> file_size) {
  return RegisterProblems(bytes, tool.calendar.Today(), MostGamesBySettingsFile(), file_size);
}

// The result tells only whether the word was --board; whether its tag was usable is in error. That
// is left alone on success, so callers set it to 0 first and test it after a true.
bool TakeBoardOption(const Args& args, std::size_t& i, std::optional<std::string>& tag, int& error) {
  if (args[i] != "--board") return false;
  if (i + 1 >= args.size()) {
    error = UsageError("--board needs a TAG after it");
    return true;
  }
  // Leaves i on the tag, and the caller's own ++i moves on: with --board at 0, i is 1 here and 2
  // on the next round.
  tag = BoardTag(args[++i]);
  if (!tag) error = UsageError(InQuotes(args[i]) + " is no board tag: 1-8 of A-Z and 0-9");
  return true;
}

std::unique_ptr<PlayerRegister> OnlyBoard(const PlayerRegister& players, const std::string& tag) {
  // Clears slots in a copy, so the caller's register keeps all its players, and those left are not
  // moved up.
  auto only = std::make_unique<PlayerRegister>(players);
  for (int slot = 1; slot <= kRecordCount; ++slot)
    if (only->DayStamp(slot) != 0 && !PlayerOfBoard(only->Name(slot), tag)) only->ClearSlot(slot);
  return only;
}

std::string MadeText() { return PageTimeText(LocalTimeNow()); }

std::string TopList(const PlayerRegister& players, int most) {
  std::string out;
  int rank = 0;
  // Naming the member directly in the loop keeps the temporary result alive until the loop ends.
  for (const int slot : SelectBestPlayers(players, most).listed) {
    char head[16];
    // Even the longest int, 11 characters, needs only 14 of the 16 bytes with the dot, the blank
    // and the terminator.
    std::snprintf(head, sizeof head, "%3d. ", ++rank);
    std::string name = NameAsUtf8(players.Name(slot));
    // Padding is counted on the stored name, since a letter such as é takes two bytes in UTF-8 and
    // would shift the scores. The size test also keeps the unsigned subtraction from wrapping
    // round.
    if (players.Name(slot).size() < kNameWidth) name.append(kNameWidth - players.Name(slot).size(), ' ');
    out += head + name + " " + std::to_string(players.Score(slot)) + "\n";
  }
  return out;
}

}  // namespace zb::reg
