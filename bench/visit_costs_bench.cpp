// Whole visits of the real program where the door folder or the word list is big.
//
// BM_VisitEnd: the end of a visit, from the caller's last key (the answer to the
// farewell's "press a key") until the door closes the line, in an empty door folder and
// in one holding 20,000 other files; 15 visits of new callers in each, one game each, the
// medians, the worst and their ratio given. The register save (with its fsync), the
// bulletins and the visit log are in it.
//
// BM_ManyDoors/<table>: 64 doors started at once in one folder with a 10 MB word list,
// with its word table (1) or without (0); each caller plays one game and declines another.
// Given: the doors' CPU time (user and system, from the children's rusage) per game.
//
// BM_FolderReads/<busy>: one visit as BM_VisitEnd plays it, under strace, in an empty
// door folder (0) or one holding 20,000 other files (1): how often the door opened a
// folder to read it (opendir), in the first visit in the folder (register and lock still
// to be made) and in the next (both there); the label names the folders. Needs
// /usr/bin/strace.
//
//   visit_costs_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "expand/splay_encoder.hpp"
#include "game/word_table.hpp"
#include "program_caller.hpp"
#include "word_corpus.hpp"

namespace {

using namespace zb::bench;
using Clock = std::chrono::steady_clock;

// The auto caller's answers, with the time of the last key sent and of the line's end.
struct TimedVisit {
  bool ended = false;
  Clock::time_point last_key, closed;
  int games = 0;
};

TimedVisit PlayTimed(int line) {
  const std::vector<std::string> marks = {"Onko sinulla ANSI-tuki", "Paina kirjainta", "Uusi peli (K/e) ? ",
                                          "Paina jotakin"};
  const std::string letters = "AEINSTLKOUMRHVJPYDGBFCWXZQ\x8E\x99\x8F";
  TimedVisit visit;
  std::string received;
  std::size_t scanned = 0, next_letter = 0;
  const auto give_up = Clock::now() + std::chrono::seconds(120);
  for (;;) {
    pollfd fd{line, POLLIN, 0};
    if (::poll(&fd, 1, 1000) <= 0) {
      if (Clock::now() > give_up) return visit;
      continue;
    }
    char buf[8192];
    const ssize_t n = ::read(line, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(buf, static_cast<std::size_t>(n));
    for (;;) {
      std::size_t best = std::string::npos, which = 0;
      for (std::size_t m = 0; m < marks.size(); ++m) {
        const std::size_t at = received.find(marks[m], scanned);
        if (at < best) best = at, which = m;
      }
      if (best == std::string::npos) break;
      scanned = best + marks[which].size();
      const std::string answer = which == 0   ? "\r"
                                 : which == 1 ? letters.substr(next_letter++ % letters.size(), 1)
                                 : which == 2 ? "e"
                                              : " ";
      if (which == 2) ++visit.games;
      ::send(line, answer.data(), answer.size(), MSG_NOSIGNAL);
      visit.last_key = Clock::now();
    }
  }
  visit.closed = Clock::now();
  visit.ended = true;
  return visit;
}

// Each visit: a new caller, one game, "e" to another game, a key at the farewell. The
// visits alternate between an empty folder and one with 20,000 other files, so the load
// of the machine falls on both alike.
void BM_VisitEnd(benchmark::State& state) {
  ScratchDoorFolder empty, busy;
  if (!empty.Ok() || !busy.Ok()) {
    state.SkipWithError("no bundled settings or word list beside the benchmark");
    return;
  }
  for (int i = 0; i < 20000; ++i) std::ofstream(busy.Path() / ("SEASON" + std::to_string(i) + ".TXT")) << i;
  std::vector<double> ms[2];
  int caller = 0;
  for (auto _ : state) {
    for (int kind = 0; kind < 2; ++kind) {
      const Started run = StartProgram((kind == 0 ? empty : busy).Path(), "PELAAJA" + std::to_string(caller++));
      const TimedVisit visit = PlayTimed(run.line);
      ::close(run.line);
      if (WaitForExit(run.pid) != 0 || !visit.ended) {
        state.SkipWithError("the visit did not end normally");
        return;
      }
      ms[kind].push_back(std::chrono::duration<double>(visit.closed - visit.last_key).count() * 1e3);
    }
    state.SetIterationTime((ms[0].back() + ms[1].back()) / 1e3);
  }
  for (auto& m : ms) std::sort(m.begin(), m.end());
  state.counters["empty_p50_ms"] = ms[0][ms[0].size() / 2];
  state.counters["empty_max_ms"] = ms[0].back();
  state.counters["busy_p50_ms"] = ms[1][ms[1].size() / 2];
  state.counters["busy_max_ms"] = ms[1].back();
  state.counters["busy_to_empty"] = ms[1][ms[1].size() / 2] / ms[0][ms[0].size() / 2];
}

double ChildrenCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ManyDoors(benchmark::State& state) {
  constexpr int kDoors = 64;
  ScratchDoorFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no bundled settings or word list beside the benchmark");
    return;
  }
  const fs::path list = folder.Path() / "zorbeln.dat";
  {
    const std::string packed = zb::PackWordListFile(WordListCorpus(10 * 1024 * 1024));
    std::ofstream(list, std::ios::binary).write(packed.data(), static_cast<std::streamsize>(packed.size()));
    fs::remove(folder.Path() / "zorbeln.idx");
    if (state.range(0) != 0) {
      struct stat st {};
      ::stat(list.c_str(), &st);
      zb::WordTable table;
      zb::BuildWordTable(packed, st, table);
      const std::string bytes = zb::WordTableBytes(table);
      std::ofstream(folder.Path() / "zorbeln.idx", std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }
  int round = 0;
  for (auto _ : state) {
    const double cpu_before = ChildrenCpuSeconds();
    const auto start = Clock::now();
    std::vector<Started> runs;
    for (int i = 0; i < kDoors; ++i) {
      std::string name = "R";
      name += std::to_string(round);
      name += 'N';
      name += std::to_string(i);
      runs.push_back(StartProgram(folder.Path(), name));
    }
    std::vector<int> games(kDoors, 0);
    std::vector<std::thread> callers;
    for (int i = 0; i < kDoors; ++i)
      callers.emplace_back([&, i] { games[i] = PlayTimed(runs[static_cast<std::size_t>(i)].line).games; });
    for (auto& t : callers) t.join();
    for (const Started& run : runs) {
      ::close(run.line);
      WaitForExit(run.pid);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    int played = 0;
    for (const int g : games) played += g;
    const double cpu = ChildrenCpuSeconds() - cpu_before;
    state.SetIterationTime(wall);
    state.counters["games"] = played;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_ms_per_game"] = played > 0 ? cpu * 1e3 / played : 0;
    ++round;
  }
}

// One visit under strace: the folders it opened to read them (opendir), by the name it
// gave; nullopt when the visit did not end normally. The program's look at its own
// descriptors (/proc/self/fd) is left out: that is no door folder.
std::optional<std::vector<std::string>> FoldersReadInOneVisit(const fs::path& folder, const std::string& caller) {
  char trace[] = "/tmp/zb_bench_trace_XXXXXX";
  const int fd = ::mkstemp(trace);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  const Started run =
      StartProgram(folder, caller, {"/usr/bin/strace", "-f", "-qq", "-e", "trace=openat,open", "-o", trace});
  const TimedVisit visit = PlayTimed(run.line);
  ::close(run.line);
  const int code = WaitForExit(run.pid);
  std::ifstream in(trace);
  std::vector<std::string> folders;
  for (std::string line; std::getline(in, line);) {
    if (line.find("O_DIRECTORY") == std::string::npos || line.find("= -1") != std::string::npos) continue;
    const std::size_t open_quote = line.find('"'), close_quote = line.find('"', open_quote + 1);
    if (close_quote == std::string::npos) continue;
    const std::string name = line.substr(open_quote + 1, close_quote - open_quote - 1);
    if (!name.starts_with("/proc/")) folders.push_back(name);
  }
  ::unlink(trace);
  if (code != 0 || !visit.ended) return std::nullopt;
  return folders;
}

void BM_FolderReads(benchmark::State& state) {
  if (::access("/usr/bin/strace", X_OK) != 0) {
    state.SkipWithError("no /usr/bin/strace (Debian package strace)");
    return;
  }
  ScratchDoorFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no bundled settings or word list beside the benchmark");
    return;
  }
  if (state.range(0) != 0) {
    for (int i = 0; i < 20000; ++i) std::ofstream(folder.Path() / ("SEASON" + std::to_string(i) + ".TXT")) << i;
  }
  std::optional<std::vector<std::string>> first, next;
  for (auto _ : state) {
    first = FoldersReadInOneVisit(folder.Path(), "ENSIMMAINEN");
    next = FoldersReadInOneVisit(folder.Path(), "TOINEN");
  }
  if (!first || !next) {
    state.SkipWithError("a visit did not end normally");
    return;
  }
  std::string label = "folders read:";
  for (const std::string& name : *first) label += " " + name;
  label += " /";
  for (const std::string& name : *next) label += " " + name;
  state.SetLabel(label);
  state.counters["first_visit_reads"] = static_cast<double>(first->size());
  state.counters["next_visit_reads"] = static_cast<double>(next->size());
}

BENCHMARK(BM_VisitEnd)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyDoors)->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderReads)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
