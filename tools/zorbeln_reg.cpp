// zorbeln-reg: the player register tool for sysops. Works on zorbeln.usr in the current
// folder (or -f FILE) under the door's own lock, so it is safe while nodes are playing:
// every change re-reads the register under the lock and saves it as a visit does.
//
// The commands are one table; each family of them lives in a file of its own under
// tools/reg/, over the shared parts in tools/reg/reg_tool.hpp.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "game/notice_line.hpp"
#include "game/own_files.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "program/stdout_check.hpp"
#include "register/register_file.hpp"
#include "tools/reg/reg_tool.hpp"

namespace zb::reg {
namespace {

struct Command {
  std::string_view name;
  int (*run)(const Args& args, const Tool& tool);
};

constexpr Command kCommands[] = {
    {"list", List},          {"top", Top},
    {"show", Show},          {"rename", Rename},
    {"delete", Delete},      {"set", Set},
    {"reset-day", ResetDay}, {"prune", Prune},
    {"season", Season},      {"export", Export},
    {"import", Import},      {"check", Check},
    {"league", League},      {"board", BoardCommand},
};

int Run(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  Tool tool;
  tool.host_name = ResolveFileName(kRegisterFileName);
  tool.started_in = std::filesystem::current_path();
  // --help and --version answer wherever they stand, as in the door and zorbeln-pack
  // (`zorbeln-reg import --help` is a sysop asking, not a file name).
  for (const std::string_view arg : args)
    if (arg == "--help") return Usage(stdout);
  for (const std::string_view arg : args) {
    if (arg == "--version") {
      std::printf("zorbeln-reg %s\n", kVersionText);
      return 0;
    }
  }
  if (!args.empty() && args[0] == "-h") return Usage(stdout);
  if (args.size() == 1 && args[0] == "-f") return UsageError("-f needs a FILE after it");
  if (args.size() >= 2 && args[0] == "-f") {
    const std::filesystem::path path(args[1]);
    tool.file_label = std::string(args[1]);
    std::error_code err;
    if (path.has_parent_path()) {
      std::filesystem::current_path(path.parent_path(), err);
      if (err) return Fail(path.parent_path().string() + ": " + err.message());
    }
    tool.host_name = path.filename().string();
    UseRegisterFile(tool.host_name);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return UsageError("a COMMAND is missing");
  if (args[0] == "--help" || args[0] == "-h") return Usage(stdout);
  const Command* command = nullptr;
  for (const Command& c : kCommands)
    if (c.name == args[0]) command = &c;
  if (command == nullptr) return UsageError("unknown command " + InQuotes(args[0]));
  const Args rest(args.begin() + 1, args.end());
  SetCommandName(command->name);
  SweepOwnTemporariesWithTheRegister();
  try {
    return command->run(rest, tool);
  } catch (const ProgramExit& stop) {
    // The door's own readers word their stops for the door's stderr ("Zorbelin: ...").
    const std::string_view text = SysopText(stop.sysop_message);
    // They name the register as the door knows it; the sysop gave it as `file_label`.
    std::string named(text);
    if (named.starts_with(kRegisterFileName)) named.replace(0, std::strlen(kRegisterFileName), tool.file_label);
    if (!named.empty()) std::fprintf(stderr, "zorbeln-reg: %s\n", named.c_str());
    return stop.code == 0 ? kFailed : stop.code;
  }
}

}  // namespace
}  // namespace zb::reg

int main(int argc, char** argv) {
  zb::IgnoreFileSizeSignal();
  return zb::CheckStdoutWritten(zb::reg::Run(argc, argv), "zorbeln-reg");
}
