// Starting the real program as a BBS starts a native door: in the door's folder, with
// the caller's line on the descriptors the BBS hands over, the rest of the standard
// descriptors where the test wants them, and optionally under the test clock
// (libfaketime). Also a caller that plays a whole visit through without looking at the
// screen, for tests and benchmarks that need a visit to run to its end.
//
// No test framework here: the benchmarks use it too.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zb::harness {

// The program under test: ZORBELIN_BINARY from the environment, else the build's own.
std::string ProgramPath();
// The words that run the program on this machine before its path: none for a native
// build; for a cross build the build's qemu-user (CMAKE_CROSSCOMPILING_EMULATOR), as the
// machine need not have a binfmt handler for the target.
std::vector<std::string> ProgramEmulator();

// The program under test as the start of a shell command: the emulator's words and the
// program's path, each quoted, for tests that run it through std::system.
std::string ProgramShellWords();
// The clock library to preload (found once by the build); empty when there is none.
std::string FakeTimeLibrary();

// Under the test clock the door's clock starts at a fixed moment and may run faster;
// its waits shrink by the same factor.
struct FakeTime {
  std::string start = "2026-12-23 10:00:00";
  int speed = 1;
  // The wall clock stands still at `start` (the monotonic clock runs as it does), so two
  // runs draw the same words.
  bool frozen = false;
  // The FAKETIME value.
  std::string Setting() const;
};

// The environment for a door process: this process's own, with `extra` NAME=VALUE
// entries over it and, under the test clock, the preload and what the sanitizer runtime
// needs to accept a library loaded before it.
std::vector<std::string> DoorEnvironment(const std::optional<FakeTime>& fake_time,
                                         const std::vector<std::string>& extra = {});

struct DoorLaunch {
  std::filesystem::path folder;       // the working folder
  std::vector<std::string> args;      // the program's own words, after its path
  std::vector<std::string> launcher;  // words before the program, e.g. /usr/bin/time -f ...
  std::string program = ProgramPath();
  // The name the program sees as its own (argv[0]) when there is no launcher; empty is
  // its path.
  std::string name;
  // The standard descriptors the door gets; -1 is /dev/null.
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
  // Further descriptors handed over: (descriptor here, number in the door). All others
  // are closed.
  std::vector<std::pair<int, int>> inherit;
  // The door in a session of its own, as BBS software starts it; with the second, stdin
  // (a pty the door uses as its line) becomes the session's controlling terminal.
  bool new_session = false;
  bool stdin_is_controlling_tty = false;
  std::optional<FakeTime> fake_time;
  std::vector<std::string> env;  // extra NAME=VALUE entries
  // Last set-up in the child before the program starts (limits, user); false ends the
  // child with exit code 126.
  std::function<bool()> in_child;
};

// Forks and starts the program; the child's pid. Exit code 126 from the child means its
// set-up failed, 127 that the program could not be started.
pid_t Launch(const DoorLaunch& launch);

// Waits for the child; its exit code, or 128 + the signal that ended it.
int WaitForExit(pid_t pid);

// A whole visit as the auto caller played it.
struct PlayedVisit {
  bool ended = false;  // the program closed the line (and stderr) before the guard
  std::string line;    // everything the caller received
  std::string err;     // what came through err_fd
};

// The auto caller on the BBS's end of a socket line: yes to ANSI, letters at every
// letter prompt, no to a new game, a key when asked. Reads err_fd too when it is not -1.
// Runs until the program closes the line and err_fd, or kills `child` when `guard`
// passes first.
PlayedVisit PlayThrough(int line_fd, int err_fd, pid_t child, std::chrono::seconds guard = std::chrono::seconds(120));

}  // namespace zb::harness
