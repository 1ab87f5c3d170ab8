// Program set-up and the one place where every stop ends.
#include "game/program.hpp"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/hooks.hpp"
#include "door/line_setup.hpp"
#include "door/multitasker.hpp"
#include "door/port.hpp"
#include "game/register_file.hpp"
#include "game/visit.hpp"
#include "platform/clock.hpp"
#include "platform/console_backend.hpp"
#include "platform/cp437.hpp"
#include "platform/line.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_display.hpp"

namespace zb {
namespace {

// Ends the door's hold on the terminal and the line, whatever way the run ends.
struct Teardown {
  Door& door;
  ConsoleBackend& backend;
  ~Teardown() {
    try {
      door.console.Flush();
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
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

int ZorbelinMain(int argc, char** argv) {
  InstallSignalHandlers();
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string program_path = argc > 0 ? argv[0] : "zorbelin";

  const bool line_on_stdio = CallerLineOnStdio(args);
  std::unique_ptr<ConsoleBackend> backend;
  if (!line_on_stdio && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) backend = MakeTerminalBackend();
  if (!backend) backend = std::make_unique<HeadlessBackend>();
  // Under stdio the caller's pty is often stderr too.
  const bool stderr_is_caller = line_on_stdio && ::isatty(STDERR_FILENO);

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

  std::string message;
  int code = 0;
  std::exception_ptr unexpected;
  {
    Teardown teardown{door, *backend};
    try {
      code = RunVisit(door, args, program_path);
    } catch (const ProgramExit& stop) {
      code = stop.code;
      message = stop.sysop_message;
    } catch (const std::bad_alloc&) {
      code = kExitOutOfMemory;
      message = "Zorbelin: out of memory";
    } catch (...) {
      // Left uncaught here, it would end the program without the teardown.
      unexpected = std::current_exception();
    }
  }
  for (const std::string& note : door.sysop_notes) TellSysop(note, stderr_is_caller);
  SetRegisterLockWaitNotice({});
  if (unexpected) std::rethrow_exception(unexpected);
  TellSysop(message, stderr_is_caller);
  return code;
}

}  // namespace zb
