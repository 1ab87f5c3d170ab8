// A waiting door's cost and its answer times, on each kind of line, at a key prompt and
// in the sysop chat. The door runs in a child process on the real SystemClock, exactly as
// the program wires it; this process plays the BBS, the caller and the sysop:
//
//   socket    the caller's line is a socket pair, the sysop's console is ncursesw on a pty
//             (the chat waits on both sides)
//   stdio     the caller's line is the child's stdin/stdout, a pty; no local display
//   keyboard  local mode, ncursesw on a pty: the sysop's keyboard only
//
// Reported per run: CPU time and voluntary context switches (wake-ups) of the door over
// the idle wait (from /proc/PID/schedstat and /proc/PID/status, sampled while it waits),
// key to answer (a key in, the door's echo of it back out; p50, p99, max), and a lone ESC
// to its answer: on the keyboard it can be answered only once its escape timeout
// (kEscapeTimeoutMs) has run, so `esc_late_ms` is how much later than that it came; and
// at the prompt of a remote door, the caller's hang-up to the door's exit.
//
//   idle_bench [--idle_seconds=N] [benchmark flags]   (N defaults to 60)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "door/chat.hpp"
#include "door/console.hpp"
#include "door/door.hpp"
#include "door/hooks.hpp"
#include "door/port.hpp"
#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "idle_seconds_main.hpp"
#include "platform/clock.hpp"
#include "platform/fd_line.hpp"
#include "platform/key_decoder.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "platform/stdio_line.hpp"
#include "platform/terminal_display.hpp"

namespace {

using Steady = std::chrono::steady_clock;

int g_idle_seconds = 60;

enum Kind { kSocket, kStdio, kKeyboard };
enum Mode { kPrompt, kChat };
const char* const kKindNames[] = {"socket", "stdio", "keyboard"};

// --- the door ------------------------------------------------------------------------------

// Answers every key at the top-left corner (an ESC as 'E') until SIGTERM, or chats again
// and again.
[[noreturn]] void RunDoor(Kind kind, Mode mode, int socket_end) {
  zb::InstallSignalHandlers();
  zb::SystemClock clock;
  std::unique_ptr<zb::ConsoleBackend> backend;
  if (kind != kStdio) backend = zb::MakeTerminalBackend();
  if (!backend) backend = std::make_unique<zb::HeadlessBackend>();
  zb::Console console(*backend, clock);
  zb::Door door(console, clock);
  console.SetBeforeWait([&door] { zb::FlushLine(door); });
  zb::DoorLayerDefaults(door);
  std::unique_ptr<zb::Line> line;
  if (kind == kSocket) line = std::make_unique<zb::FdLine>(socket_end, socket_end, "socket");
  if (kind == kStdio) line = std::make_unique<zb::StdioLine>();
  if (line) {
    door.line = line.get();
    if (!zb::Fos_Init(door, 1)) ::_exit(4);
    door.emulation = 'A';
  }
  door.title_text = "BENCH";
  door.status_name = "Caller";
  door.minutes_left_text = "600";
  zb::AllocateSnapshots(door);
  zb::TimeAccountingStart(door);
  zb::StatusLinePreparation(door);
  zb::Fclrscr(door);
  try {
    for (;;) {
      if (mode == kChat) {
        zb::SysopChat(door);
        zb::Fkeypressed(door);  // the pass the chat returns to
        continue;
      }
      const std::uint8_t key = zb::Freadkey(door);
      zb::Fgotoxy(door, 1, 1);
      zb::Fwrite(door, key == 0x1B ? std::string("E") : std::string(1, static_cast<char>(key)));
    }
  } catch (const zb::ProgramExit&) {
  }
  zb::FlushLine(door);
  if (line) line->Restore();
  backend->Close();
  ::_exit(0);
}

struct DoorProcess {
  pid_t pid = -1;
  int line = -1;      // the BBS's end of the caller's line
  int keyboard = -1;  // the sysop's terminal (pty master)

  DoorProcess(Kind kind, Mode mode) {
    int sv[2] = {-1, -1};
    if (kind == kSocket && ::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
    // The pty is the caller's line for stdio and the sysop's terminal otherwise.
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::abort();
    pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
      ::close(master);
      if (sv[0] >= 0) ::close(sv[0]);
      ::setsid();
      ::dup2(slave, STDIN_FILENO);
      ::dup2(slave, STDOUT_FILENO);
      ::close(slave);
      ::setenv("TERM", "xterm-256color", 1);
      RunDoor(kind, mode, sv[1]);
    }
    ::close(slave);
    if (sv[1] >= 0) ::close(sv[1]);
    if (kind == kSocket) {
      line = sv[0];
      keyboard = master;
    } else if (kind == kStdio) {
      line = master;
    } else {
      keyboard = master;
    }
  }
  ~DoorProcess() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      Drain(std::chrono::milliseconds(200));
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    if (line >= 0) ::close(line);
    if (keyboard >= 0) ::close(keyboard);
  }

  // Reads both ends; appends what came from `watched` to `out`. False when nothing came
  // within `wait`.
  bool ReadSome(int watched, std::string* out, std::chrono::milliseconds wait) {
    pollfd p[2] = {{line, POLLIN, 0}, {keyboard, POLLIN, 0}};
    if (::poll(p, 2, static_cast<int>(wait.count())) <= 0) return false;
    bool got = false;
    char buf[16384];
    for (const pollfd& one : p) {
      if ((one.revents & (POLLIN | POLLHUP)) == 0) continue;
      const ssize_t n = ::read(one.fd, buf, sizeof buf);
      if (n <= 0) continue;
      got = true;
      if (one.fd == watched && out != nullptr) out->append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  // Reads until both ends stay quiet for `quiet`.
  void Drain(std::chrono::milliseconds quiet) {
    while (ReadSome(-1, nullptr, quiet)) {
    }
  }
  // Writes `key` to `to` and waits until `answer` (or with answer 0, anything) comes back
  // on `from`; the time it took in milliseconds, or -1 after 2 s.
  double Answer(int to, char key, int from, char answer) {
    std::string got;
    const auto t0 = Steady::now();
    if (::write(to, &key, 1) != 1) return -1;
    while (Steady::now() - t0 < std::chrono::seconds(2)) {
      ReadSome(from, &got, std::chrono::milliseconds(100));
      if (answer == 0 ? !got.empty() : got.find(answer) != std::string::npos)
        return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
    }
    return -1;
  }
};

// CPU nanoseconds and voluntary context switches of the door so far.
struct Usage {
  double cpu_ms = 0;
  long wakeups = 0;
};

Usage UsageOf(pid_t pid) {
  Usage u;
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  schedstat >> ns;
  u.cpu_ms = static_cast<double>(ns) / 1e6;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string row;
  while (std::getline(status, row)) {
    if (row.rfind("voluntary_ctxt_switches:", 0) == 0) u.wakeups = std::atol(row.c_str() + 24);
  }
  return u;
}

double Percentile(std::vector<double> times, int p) {
  if (times.empty()) return -1;
  std::sort(times.begin(), times.end());
  return times[std::min(times.size() - 1, times.size() * static_cast<std::size_t>(p) / 100)];
}

void BM_Waiting(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const auto mode = static_cast<Mode>(state.range(1));
  state.SetLabel(std::string(kKindNames[kind]) + (mode == kChat ? " chat" : " prompt"));
  for (auto _ : state) {
    DoorProcess door(kind, mode);
    door.Drain(std::chrono::milliseconds(500));  // the first screen, then the door waits

    const Usage before = UsageOf(door.pid);
    const auto wall0 = Steady::now();
    std::this_thread::sleep_for(std::chrono::seconds(g_idle_seconds));
    const Usage after = UsageOf(door.pid);
    const double wall_s = std::chrono::duration<double>(Steady::now() - wall0).count();
    state.SetIterationTime(wall_s);
    state.counters["idle_cpu_ms_per_60s"] = (after.cpu_ms - before.cpu_ms) * 60.0 / wall_s;
    state.counters["idle_wakeups_per_60s"] = static_cast<double>(after.wakeups - before.wakeups) * 60.0 / wall_s;

    // Keys from the caller (the sysop in local mode), echoed back where they came from.
    const int key_to = kind == kKeyboard ? door.keyboard : door.line;
    std::vector<double> keys;
    for (int i = 0; i < 2000; ++i) {
      const char key = i % 2 == 0 ? 'x' : 'y';
      const double ms = door.Answer(key_to, key, key_to, key);
      if (ms < 0) {
        state.SkipWithError(("no answer to key " + std::to_string(i)).c_str());
        break;
      }
      keys.push_back(ms);
      // The chat echoes at the cursor: a new line now and then keeps the echo off the
      // screen's last cell, which a terminal does not repaint after a scroll. Sent as a
      // key, without a pause, so no key is timed out of an idle processor.
      if (mode == kChat && i % 64 == 63 && door.Answer(key_to, '\r', key_to, kind == kKeyboard ? '\0' : '\n') < 0) {
        state.SkipWithError("no new line");
        break;
      }
    }
    state.counters["key_p50_ms"] = Percentile(keys, 50);
    state.counters["key_p99_ms"] = Percentile(keys, 99);
    state.counters["key_max_ms"] = Percentile(keys, 100);

    // A lone ESC on the sysop's keyboard (on the caller's line where there is none).
    const int esc_to = door.keyboard >= 0 ? door.keyboard : door.line;
    const int answer_on = kind == kKeyboard ? door.keyboard : door.line;
    std::vector<double> escs;
    for (int i = 0; i < 40; ++i) {
      door.Drain(std::chrono::milliseconds(50));
      const double ms = door.Answer(esc_to, '\x1B', answer_on, mode == kChat ? '\0' : 'E');
      if (ms < 0) {
        state.SkipWithError("no answer to ESC");
        break;
      }
      escs.push_back(ms);
      // The prompt answers at the same cell: put another key there before the next ESC.
      if (mode == kPrompt) door.Answer(key_to, 'x', key_to, 'x');
    }
    const double due = esc_to == door.keyboard ? zb::kEscapeTimeoutMs : 0;
    state.counters["esc_p50_ms"] = Percentile(escs, 50);
    state.counters["esc_late_p99_ms"] = Percentile(escs, 99) - due;
    state.counters["esc_late_max_ms"] = Percentile(escs, 100) - due;

    // The caller hangs up at the prompt: the door's end of the line sees it at once and
    // the next pass ends the program.
    if (mode == kPrompt && door.line >= 0) {
      const auto t0 = Steady::now();
      ::close(door.line);
      door.line = -1;
      int status = 0;
      while (::waitpid(door.pid, &status, WNOHANG) == 0 && Steady::now() - t0 < std::chrono::seconds(5)) {
        door.Drain(std::chrono::milliseconds(0));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      state.counters["hangup_to_exit_ms"] = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
      door.pid = -1;
    }
  }
}
BENCHMARK(BM_Waiting)
    ->ArgsProduct({{kSocket, kStdio, kKeyboard}, {kPrompt, kChat}})
    ->ArgNames({"kind", "chat"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  return zb::bench::RunWithIdleSeconds(argc, argv, g_idle_seconds);
}
