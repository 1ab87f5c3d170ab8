// The register tool's shared parts: its messages, the player look-up and the change of
// the register under the door's lock that every command family uses.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/best_players.hpp"
#include "platform/clock.hpp"
#include "register/day_stamp_calendar.hpp"
#include "register/player_register.hpp"

namespace zb::reg {

inline constexpr int kFailed = 1;
inline constexpr int kUsageError = 2;
inline constexpr int kDefaultTop = kBestPlayersListed;

// What every command gets besides its own words.
struct Tool {
  std::string file_label = "zorbeln.usr";  // for messages
  std::string host_name;                   // the register's name in the current folder
  std::filesystem::path started_in;        // where the tool was started (for file arguments)
  DayStampCalendar calendar{SystemClock().Today()};
};

using Args = std::vector<std::string_view>;

// On stderr with exit status 2 after a wrong command line; on stdout with 0 when asked.
int Usage(std::FILE* out = stderr);

// "zorbeln-reg COMMAND: WHY" and the usage on stderr; returns kUsageError.
int UsageError(const std::string& why);

// The text in double quotes.
std::string InQuotes(std::string_view text);

// "unknown argument "ARG"" as a usage error.
int UnknownArgument(std::string_view arg);

// A usage error when `args` are not exactly `wanted` words (`form` shows them, e.g.
// "NAME"): names the first word too many or what is missing. Nullopt when they are.
std::optional<int> WrongCount(const Args& args, std::size_t wanted, std::string_view form);

// One line "zorbeln-reg: TEXT" on stderr; returns kFailed.
int Fail(const std::string& text);

void Print(const std::string& text);

std::unique_ptr<PlayerRegister> Load();

// A whole decimal number and nothing else.
std::optional<long long> Number(std::string_view text);

// The slot a visit of this caller would use, or an error line in `why`.
std::optional<int> FindPlayer(const PlayerRegister& players, std::string_view utf8, std::string& why, const Tool& tool);

std::string Describe(const PlayerRegister& players, int slot, const Tool& tool);

// The command being run, for messages and the audit lines.
void SetCommandName(std::string_view name);
std::string_view CurrentCommand();

struct ChangeOptions {
  bool create_missing = false;               // a missing register starts empty
  const std::string* audit_extra = nullptr;  // logfmt fields added to each audit line
};

// Under the lock: loads the register, lets `change` change it and, when it returns true,
// saves it; then, in a door folder (zorbeln.cfg beside the register), rewrites both
// bulletins from it as the next visit would and appends one audit line per changed
// player to the visit log. Problems with the bulletins or the log are warnings: the
// register is changed by then. Returns what `change` returned.
bool ChangeAndPublish(const std::function<bool(PlayerRegister&)>& change, const ChangeOptions& options = {});

// Runs a change under the lock. `change` returns an error line, or empty for success, and
// adds what it did to `report`, which is printed once the register is saved.
int Change(const std::function<std::string(PlayerRegister&, std::string& report)>& change);

// A change of the one player the door's rules find by `name` (UTF-8), or the reason there
// is none.
int ChangePlayer(std::string_view name, const Tool& tool,
                 const std::function<std::string(PlayerRegister&, int slot, std::string& report)>& change);

// What `check` says of the register's bytes, a line per problem.
std::vector<std::string> ProblemsOf(std::string_view bytes, const Tool& tool,
                                    std::optional<std::uint64_t> file_size = std::nullopt);

// Takes "--board TAG" at args[i] (moving i past it): true when it was there. A tag that
// is no tag is a usage error in `error`.
bool TakeBoardOption(const Args& args, std::size_t& i, std::optional<std::string>& tag, int& error);
// The register with only the players of the board left in their slots.
std::unique_ptr<PlayerRegister> OnlyBoard(const PlayerRegister& players, const std::string& tag);

// The local time as "YYYY-MM-DD HH:MM +HH:MM".
std::string MadeText();

// The best-players list as text lines: rank, name, score.
std::string TopList(const PlayerRegister& players, int most);

// The commands, one family a file.
int List(const Args& args, const Tool& tool);
int Top(const Args& args, const Tool& tool);
int Show(const Args& args, const Tool& tool);
int Rename(const Args& args, const Tool& tool);
int Delete(const Args& args, const Tool& tool);
int Set(const Args& args, const Tool& tool);
int ResetDay(const Args& args, const Tool& tool);
int Prune(const Args& args, const Tool& tool);
int Season(const Args& args, const Tool& tool);
int Export(const Args& args, const Tool& tool);
int Import(const Args& args, const Tool& tool);
int Check(const Args& args, const Tool& tool);
int League(const Args& args, const Tool& tool);
int BoardCommand(const Args& args, const Tool& tool);

}  // namespace zb::reg
