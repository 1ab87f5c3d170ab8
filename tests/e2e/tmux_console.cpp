// The sysop's console on a private tmux server.
#include "tests/e2e/tmux_console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace zb::e2e {
namespace {

// Makes one shell word of any text: a quote inside closes the quoting, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'. Empty text becomes '', which still counts as an argument.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (const char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs a program to its end and returns what it wrote on stdout.
std::string RunTool(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // execvp wants writable char pointers, so argv points into this copy, which must outlive the
  // fork.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close_range(3, ~0U, 0);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // Read to the end before waitpid: a child with more output than the pipe holds would block on
  // its write and never exit. The end comes only once the parent's own write end is closed, hence
  // the close above.
  std::string text;
  char buf[8192];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return text;
}

}  // namespace

TmuxConsole::TmuxConsole(const DoorFolder& folder) : folder_(folder) {
  static std::atomic<int> counter{0};
  // The process id keeps test programs running side by side apart, the counter the consoles within
  // one of them.
  socket_ = "zorbelin-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  rc_file_ = (folder_.Base() / "console.rc").string();
  std::ofstream conf(folder_.Base() / "tmux.conf");
  // With tmux's status bar off, all 25 rows belong to the door, whose own status line is on row
  // 25.
  conf << "set -g status off\nset -g remain-on-exit on\nset -g default-terminal screen\n"
          "set -g history-limit 0\n";
}

// Ends the pane too, with the sleep that Start leaves in it.
TmuxConsole::~TmuxConsole() { Tmux({"kill-server"}); }

// Runs one tmux command on this console's own server and returns its output by lines. The exit
// status is dropped, so a failed command shows only as missing output.
std::vector<std::string> TmuxConsole::Tmux(std::vector<std::string> args) const {
  std::vector<std::string> argv{"tmux", "-u", "-L", socket_, "-f", (folder_.Base() / "tmux.conf").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> lines;
  std::istringstream in(RunTool(argv));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void TmuxConsole::Start(const std::vector<std::string>& args, const std::optional<FakeTime>& fake_time) {
  std::string command;
  const auto word = [&command](std::string_view plain, const std::string& quoted) {
    command.append(plain);
    command.append(Quote(quoted));
  };
  word("cd ", folder_.Dir().string());
  command.append(" && env LC_ALL=C.UTF-8");
  if (fake_time) {
    // Only what the test clock adds: tmux gives the pane its own environment.
    for (const auto& entry : harness::DoorEnvironment(fake_time)) {
      if (entry.starts_with("LD_PRELOAD=") || entry.starts_with("FAKETIME=") || entry.starts_with("ASAN_OPTIONS="))
        word(" ", entry);
    }
  }
  word(" ", harness::ProgramPath());
  for (const auto& a : args) word(" ", a);
  word(" 2>", (folder_.Base() / "console.err").string());
  // $? must be taken right after the door ends; ExitCode reads it back from this file.
  word("; echo $? > ", rc_file_);
  // The pane stays as the program left it: a pane that dies gets tmux's own last line,
  // which scrolls its screen by one row.
  command.append("; exec sleep 600");
  Tmux({"new-session", "-d", "-s", "door", "-x", "80", "-y", "25", command});
}

std::unique_ptr<CallerTerminal> TmuxConsole::Screen() const {
  auto term = std::make_unique<CallerTerminal>();
  // -e keeps the colours as escape sequences and -N the trailing blanks, so tests can compare a
  // padded row whole.
  const auto lines = Tmux({"capture-pane", "-p", "-e", "-N", "-t", "door"});
  for (std::size_t i = 0; i < lines.size() && i < 25; ++i) {
    // Each row is placed by its own cursor move, the last with ESC[25;1H, so a full 80-column row
    // cannot wrap or scroll the picture.
    term->FeedUtf8("\x1b[" + std::to_string(i + 1) + ";1H" + lines[i]);
  }
  return term;
}

bool TmuxConsole::WaitUntil(const std::function<bool(const CallerTerminal&)>& done, Millis limit,
                            const std::function<void()>& pause) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Looked at before the deadline, so even a zero limit gets one check and the last pause is
    // followed by another.
    if (done(*Screen())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pause();
  }
}

bool TmuxConsole::WaitUntil(DoorRun& line, const std::function<bool(const CallerTerminal&)>& done, Millis limit) {
  // Draining the caller's line serves as the pause between two looks at the console.
  return WaitUntil(done, limit, [&line] { line.Drain(50ms); });
}

bool TmuxConsole::WaitUntil(const std::function<bool(const CallerTerminal&)>& done, Millis limit) {
  // poll without descriptors is a plain 50 ms sleep.
  return WaitUntil(done, limit, [] { ::poll(nullptr, 0, 50); });
}

bool TmuxConsole::WaitForText(DoorRun& line, std::string_view utf8, Millis limit) {
  return WaitUntil(
      line, [&](const CallerTerminal& t) { return t.Shows(utf8); }, limit);
}

// Takes tmux key names such as F1 or Escape; Type passes -l, so there the same word would go out
// letter by letter.
void TmuxConsole::Key(const std::string& name) const { Tmux({"send-keys", "-t", "door", name}); }

void TmuxConsole::Type(const std::string& text) const { Tmux({"send-keys", "-t", "door", "-l", text}); }

std::optional<int> TmuxConsole::ExitCode() const {
  std::ifstream in(rc_file_);
  int code = -1;
  // The shell creates the file before echo fills it, so an empty file still means the door is
  // running.
  if (in >> code) return code;
  return std::nullopt;
}

bool TmuxConsole::WaitForExit(DoorRun& line, Millis limit) {
  return WaitUntil(
      line, [this](const CallerTerminal&) { return ExitCode().has_value(); }, limit);
}

bool TmuxConsole::WaitForExit(Millis limit) {
  return WaitUntil([this](const CallerTerminal&) { return ExitCode().has_value(); }, limit);
}

}  // namespace zb::e2e
