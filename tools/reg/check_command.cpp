// zorbeln-reg check: every problem a visit or the tool would meet in the register.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "game/games_allowance.hpp"
#include "game/settings.hpp"
#include "platform/files.hpp"
#include "register/register_check.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {

int Check(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 0, "")) return *wrong;
  const auto bytes = TryReadFile(tool.host_name);
  if (!bytes) return Fail(tool.file_label + ": cannot read: " + std::strerror(errno));
  std::optional<int> most_games;
  // An allowance that does not read as a number leaves the games unchecked.
  if (const auto settings = TryReadSettings()) most_games = MostGamesARecordHolds(*settings);
  const auto problems = RegisterProblems(*bytes, tool.calendar.Today(), most_games);
  for (const std::string& line : problems) Print(tool.file_label + ": " + line + "\n");
  return problems.empty() ? 0 : kFailed;
}

}  // namespace zb::reg
