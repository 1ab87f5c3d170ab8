// Program set-up and the one place where every stop ends.
#include "program/program.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "door/command_line.hpp"
#include "door/console.hpp"
#include "door/door.hpp"
#include "door/hooks.hpp"
#include "door/line_setup.hpp"
#include "door/multitasker.hpp"
#include "door/port.hpp"
#include "door/screen_text.hpp"
#include "door/startup.hpp"
#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "game/visit.hpp"
#include "game/visit_log.hpp"
#include "game/visit_state.hpp"
#include "platform/clock.hpp"
#include "platform/console_backend.hpp"
#include "platform/cp437.hpp"
#include "platform/line.hpp"
#include "platform/local_time.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "platform/stdio_line.hpp"
#include "platform/sysop_log_text.hpp"
#include "platform/terminal_display.hpp"
#include "program/long_options.hpp"
#include "program/stdout_check.hpp"
#include "register/register_file.hpp"
#include "register/register_names.hpp"

namespace zb {
namespace {

// Ends the door's hold on the terminal and the line, whatever way the run ends. A caller
// with ANSI gets the colours reset, so that the BBS menu (or the shell after a telnet
// client) does not inherit the colour of the door's last line.
struct Teardown {
  Door& door;
  ConsoleBackend& backend;
  ~Teardown() {
    try {
      door.console.Flush();
      if (door.emulation == 'A') Fsend(door, "\x1b[0m");
      FlushLine(door);
      if (door.line != nullptr) door.line->Restore();
    } catch (...) {
    }
    backend.Close();
  }
};

// The sysop's side for a closing message: the terminal (after the display has closed) or
// stderr, but never the caller's line.
void TellSysop(const std::string& message, bool stderr_is_caller) {
  if (message.empty() || stderr_is_caller) return;
  std::fprintf(stderr, "%s\n", SysopLogText(message).c_str());
}

// The visit's line in the visit log, written once the terminal is back; a log that
// cannot be written costs the sysop a warning, never the visit.
void LogVisit(const Door& door, const VisitState& visit, int code, const ProgramExit& stop, bool stderr_is_caller,
              std::time_t started) {
  VisitLogFacts facts;
  const auto end = VisitEndName(code, stop.cause, stop.error_code, facts.error);
  if (!end) return;
  const LogTarget target = VisitLogTarget(std::getenv(kVisitLogVariable));
  if (target.kind == LogTarget::kStderr && stderr_is_caller) return;
  const std::time_t now = std::time(nullptr);
  facts.local_time = LocalTimeAt(now);
  facts.seconds = static_cast<long>(now - started);
  facts.node = door.info.node_number;
  facts.line_kind = door.line_kind;
  facts.board = door.board_tag;
  facts.user_cp437 = NormalisedName(door.info.user_name);
  facts.summary = visit.summary;
  facts.minutes_left = MinutesLeftAsTold(door);
  facts.end = *end;
  facts.exit_code = code;
  facts.message = SysopText(stop.sysop_message);
  std::string lines;
  const std::string head = "time=" + Iso8601(facts.local_time) + " node=" + std::to_string(facts.node);
  for (const std::string& line : CatalogueLogLines(visit.catalogue, head)) lines += line;
  TellSysop(AppendVisitLog(target, lines + VisitLogLine(facts)), stderr_is_caller);
}

int RunProgram(const std::vector<std::string>& args, const std::string& program_path) {
  if (const std::optional<int> code = RunLongOption(args, stdout)) return CheckStdoutWritten(*code, "zorbelin");
  const std::time_t started = std::time(nullptr);
  InstallSignalHandlers();
  // With stdout no terminal (a pipe), the usage screen is also written there as text.
  const bool usage_as_text = UsageRequested(args) && !::isatty(STDOUT_FILENO);
  const bool line_on_stdio = CallerLineOnStdio(args);
  std::unique_ptr<ConsoleBackend> backend;
  std::string no_terminal = "stdin and stdout are the caller's line";
  // /Q keeps the sysop display off where the door would own a terminal nobody watches
  // (the pty of a BBS that takes the caller over a socket).
  if (SwitchPresent(args, kQuietSwitch)) {
    no_terminal = "/Q keeps the sysop display off";
  } else if (!line_on_stdio) {
    backend = MakeTerminalBackend(no_terminal);
  }
  if (!backend) backend = std::make_unique<HeadlessBackend>(no_terminal);
  const bool stderr_is_caller = line_on_stdio && StderrReachesCaller();

  SystemClock clock;
  Console console(*backend, clock);
  Door door(console, clock);
  console.SetBeforeWait([&door] { FlushLine(door); });
  MultitaskerDetection(door);
  DoorLayerDefaults(door);
  // A wait for the register lock shows at once on the sysop's side: on the local console
  // when it is a terminal, else on stderr.
  const bool console_shown = dynamic_cast<HeadlessBackend*>(backend.get()) == nullptr;
  SetRegisterLockWaitNotice([&console, console_shown, stderr_is_caller](const std::string& line) {
    if (console_shown) {
      console.WriteLn(Cp437(line));
      console.Flush();
    } else {
      TellSysop(line, stderr_is_caller);
    }
  });

  auto visit = std::make_unique<VisitState>();
  ProgramExit stop;
  std::string& message = stop.sysop_message;
  int code = 0;
  std::exception_ptr unexpected;
  {
    Teardown teardown{door, *backend};
    try {
      code = RunVisit(door, args, program_path, *visit);
    } catch (const ProgramExit& caught) {
      stop = caught;
      code = stop.code;
    } catch (const std::bad_alloc&) {
      code = kExitOutOfMemory;
      message = SysopLine("out of memory");
    } catch (...) {
      // Left uncaught here, it would end the program without the teardown.
      unexpected = std::current_exception();
    }
  }
  if (door.line != nullptr) {
    if (std::string note = door.line->SysopNote(); !note.empty()) door.sysop_notes.push_back(std::move(note));
  }
  for (const std::string& note : door.sysop_notes) TellSysop(note, stderr_is_caller);
  SetRegisterLockWaitNotice({});
  if (unexpected) std::rethrow_exception(unexpected);
  TellSysop(message, stderr_is_caller);
  if (usage_as_text && code == kExitNormal) {
    std::fputs(ScreenText(console).c_str(), stdout);
    code = CheckStdoutWritten(code, "zorbelin");
  }
  LogVisit(door, *visit, code, stop, stderr_is_caller, started);
  return code;
}

}  // namespace

int RunGuarded(const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    // Wherever an allocation fails (before the display, or in a teardown), never an abort;
    // the line is written without allocating.
    std::fprintf(stderr, "%.*sout of memory\n", static_cast<int>(kSysopPrefix.size()), kSysopPrefix.data());
    return kExitOutOfMemory;
  }
}

int ZorbelinMain(int argc, char** argv) {
  RecordInheritedDescriptors();
  return RunGuarded([argc, argv] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunProgram(args, argc > 0 ? argv[0] : "zorbelin");
  });
}

}  // namespace zb
