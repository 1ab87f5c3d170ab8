// The door start-up: the command line, the run type, the door information, the active
// port and its line, the time accounting and status line, the greeting and the ANSI
// question. Returns only when the start-up has succeeded; otherwise ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

struct Door;
class Line;
struct LinePlan;
struct LineRequest;

// Makes the caller's line for a remote port (not yet opened) and leaves in `plan` the line
// decision it took; null, with the plan's cause, when the request names nothing usable.
using LineFactory = std::function<std::shared_ptr<Line>(const LineRequest& request, LinePlan& plan)>;

void DoorStartup(Door& door, const std::vector<std::string>& args, std::string_view program_path,
                 std::string_view title, bool ansi_required);

// The same with the line made by `make_line` instead of the platform's backends.
void DoorStartup(Door& door, const std::vector<std::string>& args, std::string_view program_path,
                 std::string_view title, bool ansi_required, const LineFactory& make_line);

// True when /P names an rlogin connection: the door server's visit, which takes no run
// type, name or drop file.
bool RloginVisitRequested(const std::vector<std::string>& args);

// True when the command line asks for the usage screen (no arguments, /? or /H).
bool UsageRequested(const std::vector<std::string>& args);

// The port a visit of run type `run_type` (0-3) plays on, where its drop file gives
// `file_port`: none in run type 0, /C in run type 1, the drop file's port with /C over
// it in run types 2 and 3, and port 1 for a drop file that says local beside a /P. A
// port IsLocalPort calls local (0 or 255) is a local game, with no caller's line.
std::uint8_t ActivePort(const std::vector<std::string>& args, int run_type, std::uint8_t file_port);

// True when the caller's line will be stdin/stdout (the same line decision the start-up
// takes), so the sysop display must stay headless and nothing but line output may reach
// stdout. Decided before the display exists; reads the drop file, writes nothing.
bool CallerLineOnStdio(const std::vector<std::string>& args);

// What the sysop should know about the caller's line a command line leads to: a /P that
// the visit would ignore (/D0, /C0), a DOOR32.SYS comm type 0 beside an open socket (the
// door would play locally while a caller waits), a COM port that leads to a serial
// device. Reads the drop file like the start-up, writes nothing.
struct CallerLineAdvice {
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};
CallerLineAdvice AdviseOnCallerLine(const std::vector<std::string>& args);

}  // namespace zb
