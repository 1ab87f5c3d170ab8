// zorbeln-reg export and import: the players as CSV or JSON, and a register made from a CSV.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/visit_log.hpp"
#include "platform/dos_error.hpp"
#include "platform/files.hpp"
#include "platform/local_time.hpp"
#include "register/register_file.hpp"
#include "register/register_table.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {

int Export(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 1, "--csv|--json")) return *wrong;
  if (args[0] != "--csv" && args[0] != "--json") return UnknownArgument(args[0]);
  const auto players = Load();
  const auto rows = PlayersBySlot(*players);
  Print(args[0] == "--csv" ? CsvOf(rows, tool.calendar) : JsonOf(rows, tool.calendar));
  return 0;
}

namespace {

// A copy of the register file as it is, beside it, under a name of its own that no
// cleaning touches: "zorbeln.usr.before-import-2026-12-24-101500". Never overwrites. A
// write that fails sets `code` as the door's own would end (101 for a full disk).
std::optional<std::string> KeepBackup(const std::string& register_name, std::string& why, int& code) {
  const auto data = TryReadFile(register_name);
  if (!data) {
    why = register_name + ": cannot read it for the backup: " + std::strerror(errno);
    return std::nullopt;
  }
  const std::tm local = LocalTimeNow();
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  const std::string base = register_name + ".before-import-" + stamp;
  for (int n = 1; n < 100; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    const NewFile written = WriteNewFile(name, *data, 0660);
    if (written == NewFile::kExists) continue;
    if (written != NewFile::kWritten) {
      const int err = errno;
      if (written == NewFile::kNotWritten) code = DosErrorFromErrno(err, true);
      why = name + (written == NewFile::kNotCreated ? ": cannot create the backup: " : ": cannot write the backup: ") +
            std::strerror(err);
      return std::nullopt;
    }
    return name;
  }
  why = base + ": too many backups of this second";
  return std::nullopt;
}

}  // namespace

int Import(const Args& args, const Tool& tool) {
  if (const auto wrong = WrongCount(args, 1, "FILE.csv")) return *wrong;
  // Named from where the tool was started, not from the register's folder, and in every
  // message as the sysop typed it.
  const std::string given(args[0]);
  const std::string csv_path = (tool.started_in / args[0]).string();
  const auto text = TryReadFile(csv_path);
  if (!text) return Fail(given + ": cannot read: " + std::strerror(errno) + "; nothing was changed");
  const CsvRead read = ReadPlayersCsv(*text);
  if (!read.error.empty()) return Fail(given + ": " + read.error + "; nothing was changed");
  // Nothing goes in that `check` would then call a problem.
  auto imported = std::make_unique<PlayerRegister>();
  ReplacePlayers(*imported, read.rows);
  const auto problems = ProblemsOf(imported->FileBytes(), tool);
  if (!problems.empty()) return Fail(given + ": " + problems.front() + "; nothing was changed");
  std::string backup;
  std::string why;
  int code = kFailed;
  std::string audit = "file=" + LogfmtQuoted(given);
  const bool done = ChangeAndPublish(
      [&](PlayerRegister& players) {
        if (::access(tool.host_name.c_str(), F_OK) == 0) {
          const auto kept = KeepBackup(tool.host_name, why, code);
          if (!kept) return false;
          backup = (std::filesystem::path(tool.file_label).parent_path() / *kept).string();
          audit += " backup=" + LogfmtQuoted(backup);
        }
        ReplacePlayers(players, read.rows);
        return true;
      },
      ChangeOptions{true, &audit});
  if (!done) {
    Fail(why + "; nothing was changed");
    return code;
  }
  std::string report =
      std::to_string(read.rows.size()) + " player(s) imported from " + given + " into " + tool.file_label + "\n";
  report += backup.empty() ? tool.file_label + " did not exist before: it was created\n"
                           : "the register it replaced is kept as " + backup + "\n";
  Print(report);
  return 0;
}

}  // namespace zb::reg
