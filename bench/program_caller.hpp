// The real program run as a door for one caller over a socket pair, for the benchmarks
// that measure the whole process: a scratch door folder with the bundled settings and
// word list, the start (`zorbelin /D1 /T30 /C1 /Pfd:10 NAME`, optionally under a
// launcher such as /usr/bin/time), and a caller that plays the visit through.
//
// The program and the data are found beside the benchmark (build/<preset>/bench/..), or
// where ZORBELIN_BINARY and ZORBELIN_DATA say.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/door_launch.hpp"

namespace zb::bench {

namespace fs = std::filesystem;

inline constexpr int kLineFd = 10;

inline fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

inline fs::path ProgramPath() { return harness::ProgramPath(); }

inline fs::path DataFolder() {
  if (const char* p = std::getenv("ZORBELIN_DATA")) return p;
  return BuildFolder() / "data";
}

// A door folder in /tmp holding zorbeln.cfg, zorbeln.dat and its table; removed at the end.
class ScratchDoorFolder {
 public:
  ScratchDoorFolder() {
    char pattern[] = "/tmp/zb_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    path_ = pattern;
    std::error_code ec;
    fs::copy_file(DataFolder() / "zorbeln.cfg", path_ / "zorbeln.cfg", ec);
    fs::copy_file(DataFolder() / "zorbeln.dat", path_ / "zorbeln.dat", ec);
    // The word table, and the list's time it records.
    fs::copy_file(DataFolder() / "zorbeln.idx", path_ / "zorbeln.idx", ec);
    fs::last_write_time(path_ / "zorbeln.dat", fs::last_write_time(DataFolder() / "zorbeln.dat", ec), ec);
  }
  ~ScratchDoorFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchDoorFolder(const ScratchDoorFolder&) = delete;
  ScratchDoorFolder& operator=(const ScratchDoorFolder&) = delete;

  bool Ok() const { return !path_.empty() && fs::exists(path_ / "zorbeln.dat") && fs::exists(path_ / "zorbeln.cfg"); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

struct Started {
  pid_t pid = -1;
  int line = -1;  // the BBS's end of the caller's line
};

// Starts the program in `folder` for caller `name`; `launcher` words go before it.
inline Started StartProgram(const fs::path& folder, const std::string& name,
                            const std::vector<std::string>& launcher = {}) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  harness::DoorLaunch launch;
  launch.folder = folder;
  launch.launcher = launcher;
  launch.args = {"/D1", "/T30", "/C1", "/Pfd:" + std::to_string(kLineFd), name};
  launch.inherit = {{pair[1], kLineFd}};
  launch.env = {"ZORBELIN_SEQUENCE="};
  const pid_t pid = harness::Launch(launch);
  ::close(pair[1]);
  return {pid, pair[0]};
}

// Reads the line until `mark` has arrived; false when the line closed first.
inline bool WaitForText(int fd, const std::string& mark, std::string& received) {
  for (;;) {
    if (received.find(mark) != std::string::npos) return true;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    received.append(buf, static_cast<std::size_t>(n));
  }
}

// Plays the visit through (the auto caller); returns when the program closes the line.
inline void PlayVisit(const Started& run) { harness::PlayThrough(run.line, -1, run.pid); }
inline void PlayVisit(int line) { harness::PlayThrough(line, -1, -1); }

// Waits for the program; its exit code, or -1 when it did not exit by itself.
inline int WaitForExit(pid_t pid) {
  const int code = harness::WaitForExit(pid);
  return code >= 128 ? -1 : code;
}

}  // namespace zb::bench
