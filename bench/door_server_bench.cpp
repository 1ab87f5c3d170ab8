// The door server under load: callers of boards connect over rlogin to a loopback port
// whose every connection is handed, as systemd's Accept=yes does, to a process of its own
// (`zorbelin /Prlogin:0` with the connection on stdin and stdout). All of them stay
// connected; the benchmark measures
//   - connect until the ANSI question has arrived (the start-up, the board's secret
//     checked against zorbeln.brd), callers arriving one every --arrival_ms;
//   - a key until the door's answer starts, while every caller waits at the play screen;
//   - the PSS of each door process (smaps_rollup), at the play screen;
//   - the CPU of all of them together over --idle_seconds of waiting.
//
//   door_server_bench [--callers=500] [--arrival_ms=4] [--idle_seconds=60] [benchmark flags]
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "door/boards_file.hpp"
#include "program_caller.hpp"

namespace {

using Clock = std::chrono::steady_clock;

int g_callers = 500;
int g_arrival_ms = 4;
int g_idle_seconds = 60;

const std::string kSecret = "bench_secret_0123456789_";
const std::string kQuestion = "Onko sinulla ANSI-tuki";
const std::string kLetterPrompt = "Paina kirjainta";

struct Caller {
  int fd = -1;
  pid_t pid = -1;
  Clock::time_point connected;
  std::string received;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Reads what is there on the first `count` callers' lines until each holds `mark` or
// `until` passes; `arrived` holds the time each first held it (the epoch while not yet).
// False when a line closed.
bool Pump(std::vector<Caller>& callers, std::size_t count, const std::string& mark,
          std::vector<Clock::time_point>& arrived, Clock::time_point until) {
  arrived.resize(callers.size());
  std::vector<pollfd> fds(count);
  for (;;) {
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < count; ++i) {
      fds[i] = {callers[i].fd, static_cast<short>(arrived[i] == Clock::time_point{} ? POLLIN : 0), 0};
      waiting += arrived[i] == Clock::time_point{} ? 1 : 0;
    }
    // One look at least, so that callers are read between two arrivals however close.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (waiting == 0 && count == callers.size()) return true;
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long>(left, 0, 100)));
    if (ready <= 0) {
      if (left <= 0) return true;
      continue;
    }
    const auto now = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buf[8192];
      const ssize_t n = ::read(callers[i].fd, buf, sizeof buf);
      if (n <= 0) return false;
      callers[i].received.append(buf, static_cast<std::size_t>(n));
      if (callers[i].received.find(mark) != std::string::npos) arrived[i] = now;
    }
    if (left <= 0) return true;
  }
}

bool AllArrived(const std::vector<Clock::time_point>& arrived) {
  return std::none_of(arrived.begin(), arrived.end(), [](const auto& t) { return t == Clock::time_point{}; });
}

// Nanoseconds the process has run on a CPU (schedstat: finer than the clock ticks of stat).
double RunNs(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  schedstat >> ns;
  return ns;
}

double PssKb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  double value = 0;
  while (rollup >> key) {
    if (key == "Pss:") {
      rollup >> value;
      return value;
    }
    rollup.ignore(1 << 10, '\n');
  }
  return 0;
}

void BM_DoorServer(benchmark::State& state) {
  zb::bench::ScratchDoorFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no bundled settings or word list beside the benchmark (build the zorbelin_data target)");
    return;
  }
  {
    std::ofstream boards(folder.Path() / zb::kBoardsFileName);
    boards << "BENCH on 60 " << zb::HashBoardSecret(kSecret) << " Kuormitus BBS\n";
  }
  ::signal(SIGPIPE, SIG_IGN);
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1024) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    state.SkipWithError("no loopback listener");
    return;
  }
  for (auto _ : state) {
    std::vector<Caller> callers(static_cast<std::size_t>(g_callers));
    std::vector<Clock::time_point> asked;
    for (std::size_t i = 0; i < callers.size(); ++i) {
      Caller& c = callers[i];
      const auto due = Clock::now() + std::chrono::milliseconds(g_arrival_ms);
      c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      c.connected = Clock::now();
      if (::connect(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("connect failed");
        return;
      }
      // The service manager's part: accept, and one process with the connection as stdio.
      const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      zb::harness::DoorLaunch launch;
      launch.folder = folder.Path();
      launch.args = {"/Prlogin:0"};
      launch.stdin_fd = conn;
      launch.stdout_fd = conn;
      launch.env = {"ZORBELIN_SEQUENCE=", "ZORBELIN_LOG="};
      c.pid = zb::harness::Launch(launch);
      ::close(conn);
      const std::string startup = std::string(1, '\0') + kSecret + '\0' + "[BENCH]Pelaaja" + std::to_string(i) + '\0' +
                                  "ansi-bbs/115200" + '\0';
      if (::write(c.fd, startup.data(), startup.size()) != static_cast<ssize_t>(startup.size())) {
        state.SkipWithError("the start-up could not be sent");
        return;
      }
      // The ones already connected are read meanwhile, so each question is timed as it comes.
      if (!Pump(callers, i + 1, kQuestion, asked, due)) {
        state.SkipWithError("a caller's line closed before the ANSI question");
        return;
      }
    }
    if (!Pump(callers, callers.size(), kQuestion, asked, Clock::now() + std::chrono::seconds(60)) ||
        !AllArrived(asked)) {
      state.SkipWithError("not every caller got the ANSI question");
      return;
    }
    std::vector<double> to_question;
    for (std::size_t i = 0; i < callers.size(); ++i) to_question.push_back(Ms(asked[i] - callers[i].connected));

    for (Caller& c : callers) {
      c.received.clear();
      if (::write(c.fd, "K", 1) != 1) state.SkipWithError("a key could not be sent");
    }
    std::vector<Clock::time_point> at_prompt;
    if (!Pump(callers, callers.size(), kLetterPrompt, at_prompt, Clock::now() + std::chrono::seconds(60)) ||
        !AllArrived(at_prompt)) {
      state.SkipWithError("not every caller reached the play screen");
      return;
    }
    // Quiet: the play screen's animation is over once nothing has come for a while.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (Caller& c : callers) {
      char buf[65536];
      while (::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
      }
    }

    // Idle CPU of them all, every one waiting for a letter.
    std::vector<double> before;
    for (const Caller& c : callers) before.push_back(RunNs(c.pid));
    const auto idle_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(g_idle_seconds));
    const double idle_s = std::chrono::duration<double>(Clock::now() - idle_start).count();
    double ran_ns = 0;
    for (std::size_t i = 0; i < callers.size(); ++i) ran_ns += RunNs(callers[i].pid) - before[i];
    const double idle_cpu_percent = 100.0 * ran_ns / 1e9 / idle_s;

    std::vector<double> pss;
    for (const Caller& c : callers) pss.push_back(PssKb(c.pid) / 1024.0);

    // A key, one caller after another, until its answer starts, all others waiting: each
    // caller's first guess on a fresh play screen.
    std::vector<double> key_ms;
    const char letters[] = "AITNESLOKUMVRJHYPDG";
    for (std::size_t i = 0; i < callers.size(); ++i) {
      const int fd = callers[i].fd;
      const auto sent = Clock::now();
      if (::write(fd, &letters[i % (sizeof letters - 1)], 1) != 1) continue;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) continue;
      key_ms.push_back(Ms(Clock::now() - sent));
    }

    for (Caller& c : callers) ::close(c.fd);
    for (const Caller& c : callers) zb::bench::WaitForExit(c.pid);

    state.SetIterationTime(1);
    state.counters["callers"] = static_cast<double>(callers.size());
    state.counters["question_p50_ms"] = Percentile(to_question, 0.50);
    state.counters["question_p99_ms"] = Percentile(to_question, 0.99);
    state.counters["question_max_ms"] = Percentile(to_question, 1.0);
    state.counters["key_p50_ms"] = Percentile(key_ms, 0.50);
    state.counters["key_p99_ms"] = Percentile(key_ms, 0.99);
    state.counters["key_samples"] = static_cast<double>(key_ms.size());
    state.counters["pss_mean_mb"] = [&] {
      double sum = 0;
      for (const double v : pss) sum += v;
      return pss.empty() ? 0 : sum / static_cast<double>(pss.size());
    }();
    state.counters["pss_max_mb"] = Percentile(pss, 1.0);
    state.counters["idle_cpu_percent_all"] = idle_cpu_percent;
    state.counters["idle_cpu_ms_all"] = ran_ns / 1e6;
    state.counters["idle_seconds"] = idle_s;
  }
  ::close(listener);
}
BENCHMARK(BM_DoorServer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--callers=")) {
      g_callers = std::atoi(arg.c_str() + 10);
    } else if (arg.starts_with("--arrival_ms=")) {
      g_arrival_ms = std::atoi(arg.c_str() + 13);
    } else if (arg.starts_with("--idle_seconds=")) {
      g_idle_seconds = std::atoi(arg.c_str() + 15);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
