// The sysop's console for end-to-end runs: the real program on a terminal of a private
// tmux server, 80x25, whose screen the tests read back through the terminal emulator.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/bbs_side.hpp"

namespace zb::e2e {

class TmuxConsole {
 public:
  explicit TmuxConsole(const DoorFolder& folder);
  ~TmuxConsole();  // kills the private server and whatever runs on it
  TmuxConsole(const TmuxConsole&) = delete;
  TmuxConsole& operator=(const TmuxConsole&) = delete;

  // Starts the program in the door folder on the console's terminal.
  void Start(const std::vector<std::string>& args, const std::optional<FakeTime>& fake_time);

  // The console's screen as it is now.
  std::unique_ptr<CallerTerminal> Screen() const;
  // Polls the screen until the predicate holds; the caller's line is read meanwhile.
  bool WaitUntil(DoorRun& line, const std::function<bool(const CallerTerminal&)>& done, Millis limit = kPrompt);
  bool WaitForText(DoorRun& line, std::string_view utf8, Millis limit = kPrompt);
  // The same for a local run, with no caller's line.
  bool WaitUntil(const std::function<bool(const CallerTerminal&)>& done, Millis limit = kPrompt);

  // Keys by tmux name (F1, Escape, Enter) and literal text typed on the sysop's keyboard.
  void Key(const std::string& name) const;
  void Type(const std::string& text) const;

  // The exit code once the program has ended on the console.
  std::optional<int> ExitCode() const;
  // Polls until the program has ended, reading the caller's line meanwhile (without one
  // for a local run); false when it is still running at the limit.
  bool WaitForExit(DoorRun& line, Millis limit = kPrompt);
  bool WaitForExit(Millis limit = kPrompt);

 private:
  bool WaitUntil(const std::function<bool(const CallerTerminal&)>& done, Millis limit,
                 const std::function<void()>& pause);
  std::vector<std::string> Tmux(std::vector<std::string> args) const;
  const DoorFolder& folder_;
  std::string socket_;
  std::string rc_file_;
};

}  // namespace zb::e2e
