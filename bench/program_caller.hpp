// The real program run as a door for one caller over a socket pair, for the benchmarks
// that measure the whole process: a scratch door folder with the bundled settings and
// word list, the start (`zorbelin /D1 /T30 /C1 /Pfd:10 NAME`, optionally under a
// launcher such as /usr/bin/time), and a caller that plays the visit through.
//
// The program and the data are found beside the benchmark (build/<preset>/bench/..), or
// where ZORBELIN_BINARY and ZORBELIN_DATA say.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zb::bench {

namespace fs = std::filesystem;

inline constexpr int kLineFd = 10;

inline fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

inline fs::path ProgramPath() {
  if (const char* p = std::getenv("ZORBELIN_BINARY")) return p;
  return BuildFolder() / "zorbelin";
}

inline fs::path DataFolder() {
  if (const char* p = std::getenv("ZORBELIN_DATA")) return p;
  return BuildFolder() / "data";
}

// A door folder in /tmp holding zorbeln.cfg and zorbeln.dat; removed at the end.
class ScratchDoorFolder {
 public:
  ScratchDoorFolder() {
    char pattern[] = "/tmp/zb_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    path_ = pattern;
    std::error_code ec;
    fs::copy_file(DataFolder() / "zorbeln.cfg", path_ / "zorbeln.cfg", ec);
    fs::copy_file(DataFolder() / "zorbeln.dat", path_ / "zorbeln.dat", ec);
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
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return {};
  const std::string program = ProgramPath().string();
  const std::string line_switch = "/Pfd:" + std::to_string(kLineFd);
  std::vector<std::string> words = launcher;
  for (const std::string& w : {program, std::string("/D1"), std::string("/T30"), std::string("/C1"), line_switch, name})
    words.push_back(w);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pair[0]);
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    ::dup2(pair[1], kLineFd);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("ZORBELIN_SEQUENCE", "", 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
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

// Plays the visit: yes to ANSI, letters at every letter prompt, no to a new game, a key
// when asked. Returns when the program closes the line.
inline void PlayVisit(int fd) {
  const std::vector<std::string> marks = {"Onko sinulla ANSI-tuki", "Paina kirjainta", "Uusi peli (K/e) ? ",
                                          "Paina jotakin"};
  const std::string letters = "AEINSTLKOUMRHVJPYDGBFCWXZQ\x8E\x99\x8F";
  std::size_t next_letter = 0;
  std::size_t scanned = 0;
  std::string received;
  for (;;) {
    char buf[8192];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    received.append(buf, static_cast<std::size_t>(n));
    for (;;) {
      std::optional<std::pair<std::size_t, std::size_t>> best;
      for (std::size_t i = 0; i < marks.size(); ++i) {
        const auto at = received.find(marks[i], scanned);
        if (at != std::string::npos && (!best || at < best->second)) best = {{i, at}};
      }
      if (!best) break;
      scanned = best->second + marks[best->first].size();
      std::string answer = best->first == 0   ? "\r"
                           : best->first == 1 ? letters.substr(next_letter++ % letters.size(), 1)
                           : best->first == 2 ? "e"
                                              : " ";
      ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
  }
}

// Waits for the program; its exit code, or -1 when it did not exit by itself.
inline int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zb::bench
