// The caller's line under real waits: CPU used by a door idling at a key prompt, the
// time from a caller's key to the door's answer on the line, and the write() calls a
// full-screen repaint costs, each on a code page 437 line and on a UTF-8 line (/U). The
// door runs on the real SystemClock and a headless console; the line is a descriptor
// line on a socket pair whose other end plays the BBS.
//
//   line_bench [--idle_seconds=N] [benchmark flags]   (N defaults to 60)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/hooks.hpp"
#include "door/port.hpp"
#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "idle_seconds_main.hpp"
#include "platform/clock.hpp"
#include "platform/console_backend.hpp"
#include "platform/fd_line.hpp"
#include "platform/signals.hpp"

namespace {

int g_idle_seconds = 60;

double ThreadCpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A remote door on a socket pair: `bbs` is the BBS's end.
struct RemoteDoor {
  zb::SystemClock clock;
  zb::HeadlessBackend backend;
  zb::Console console{backend, clock};
  zb::Door door{console, clock};
  int bbs = -1;
  std::unique_ptr<zb::FdLine> line;

  explicit RemoteDoor(bool utf8 = false) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
    bbs = sv[1];
    line = std::make_unique<zb::FdLine>(sv[0], sv[0], "bench");
    line->ChooseCharset(utf8 ? zb::CharsetChoice::kUtf8 : zb::CharsetChoice::kCp437);
    zb::DoorLayerDefaults(door);
    door.line = line.get();
    if (!zb::Fos_Init(door, 1)) std::abort();
    door.emulation = 'A';
    door.minutes_left_text = "60    ";
    door.last_seen_minute = static_cast<std::uint16_t>(clock.MinuteOfHour());
  }
  ~RemoteDoor() {
    line.reset();
    ::close(bbs);
  }
};

// Reads from the BBS end until `want` bytes came or the line stays quiet for 1 s.
std::size_t BbsRead(int fd, std::size_t want) {
  std::size_t got = 0;
  char buf[16384];
  pollfd p{fd, POLLIN, 0};
  while (got<want&& ::poll(&p, 1, 1000)> 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// Everything already waiting at the BBS end.
std::size_t BbsDrain(int fd) {
  std::size_t got = 0;
  char buf[16384];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// A door waiting at a Freadkey prompt while the caller thinks; the key comes after
// --idle_seconds. Reported: CPU time of the door's thread over the whole wait.
void BM_IdleAtPrompt(benchmark::State& state) {
  for (auto _ : state) {
    RemoteDoor d;
    std::thread caller([&] {
      std::this_thread::sleep_for(std::chrono::seconds(g_idle_seconds));
      if (::write(d.bbs, "k", 1) != 1) std::abort();
    });
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    const std::uint8_t key = zb::Freadkey(d.door);
    const double cpu_ms = ThreadCpuMs() - cpu0;
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    caller.join();
    if (key != 'k') state.SkipWithError("wrong key");
    state.SetIterationTime(wall_s);
    state.counters["cpu_ms"] = cpu_ms;
    state.counters["cpu_ms_per_60s"] = cpu_ms * 60.0 / wall_s;
    state.counters["cpu_percent"] = cpu_ms / (wall_s * 10.0);
  }
}
BENCHMARK(BM_IdleAtPrompt)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The caller types a key; the door takes it with Freadkey, answers with Fwrite and
// waits for the next key, which sends the answer. Timed from the BBS end: key written
// to answer read. Arg 1: a UTF-8 line, the key typed as ä (C3 A4) and the answer's Ä
// going out as C3 84.
void BM_KeyToAnswer(benchmark::State& state) {
  const bool utf8 = state.range(0) != 0;
  RemoteDoor d(utf8);
  const std::string answer = "\x1b[1;33mOK\x8E\r\n";
  const std::size_t answer_size = answer.size() + (utf8 ? 1 : 0);
  const std::string typed = utf8 ? "\xC3\xA4" : "a";
  std::atomic<bool> stop{false};
  std::thread door_thread([&] {
    while (!stop.load()) {
      const std::uint8_t key = zb::Freadkey(d.door);
      if (key == 'q') break;
      zb::Fwrite(d.door, answer);
    }
    zb::FlushLine(d.door);
  });
  std::vector<double> times;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (::write(d.bbs, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) std::abort();
    if (BbsRead(d.bbs, answer_size) != answer_size) state.SkipWithError("no answer");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    times.push_back(s * 1e3);
  }
  stop = true;
  if (::write(d.bbs, "q", 1) != 1) std::abort();
  door_thread.join();
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    state.counters["max_ms"] = times.back();
  }
}
BENCHMARK(BM_KeyToAnswer)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// A filled screen repainted to the line. Args: the run length of one colour in cells
// (8: a typical game screen; 1: every cell a new colour, the worst case); the glyphs (0
// letters, 1 box drawing and blocks B0-DF hex, three bytes each in UTF-8); the line (0
// code page 437, 1 UTF-8).
void BM_RepaintWrites(benchmark::State& state) {
  const int run = static_cast<int>(state.range(0));
  const bool boxes = state.range(1) != 0;
  RemoteDoor d(state.range(2) != 0);
  zb::VideoMemory& video = d.console.MutableVideo();
  for (int cell = 0; cell < 80 * 24; ++cell) {
    video[static_cast<std::size_t>(cell * 2)] = static_cast<std::uint8_t>(boxes ? 0xB0 + cell % 48 : 'A' + cell % 26);
    video[static_cast<std::size_t>(cell * 2 + 1)] = static_cast<std::uint8_t>(1 + (cell / run) % 15);
  }
  long writes = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    zb::TakeSnapshot(d.door, 2);
    const long before = d.line->WriteCalls();
    zb::Repaint(d.door, 2);
    zb::FlushLine(d.door);
    writes = d.line->WriteCalls() - before;
    state.PauseTiming();
    bytes = BbsDrain(d.bbs);
    state.ResumeTiming();
  }
  state.counters["write_calls"] = static_cast<double>(writes);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RepaintWrites)->ArgsProduct({{8, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  zb::InstallSignalHandlers();
  return zb::bench::RunWithIdleSeconds(argc, argv, g_idle_seconds);
}
