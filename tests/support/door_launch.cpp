// Starting the door as a BBS would, and the auto caller.
#include "tests/support/door_launch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string_view>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace zb::harness {

namespace {

// An entry without "=" is its own name, since substr then takes the whole of it.
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// Finds the earliest of `marks` at or after `from`; its index and position.
std::optional<std::pair<std::size_t, std::size_t>> NextMark(const std::string& text, std::size_t from,
                                                            const std::vector<std::string>& marks) {
  std::optional<std::pair<std::size_t, std::size_t>> best;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto at = text.find(marks[i], from);
    // The strict comparison lets the earlier entry of the list win when two marks start at the
    // same place.
    if (at != std::string::npos && (!best || at < best->second)) best = {{i, at}};
  }
  return best;
}

}  // namespace

std::string ProgramPath() {
  // A variable that is set but empty counts as not set.
  if (const char* p = std::getenv("ZORBELIN_BINARY"); p != nullptr && *p != 0) return p;
  return ZORBELIN_PROGRAM;
}

std::vector<std::string> ProgramEmulator() {
  std::vector<std::string> words;
  std::istringstream list(ZORBELIN_PROGRAM_EMULATOR);
  // Splits at white space, so an empty setting gives no words, which Launch takes as a native
  // build.
  for (std::string word; list >> word;) words.push_back(word);
  return words;
}

std::string ProgramShellWords() {
  std::string words;
  for (const std::string& word : ProgramEmulator()) words += "'" + word + "' ";
  return words + "'" + ProgramPath() + "'";
}

std::string FakeTimeLibrary() {
  if (const char* p = std::getenv("ZORBELIN_FAKETIME_LIBRARY"); p != nullptr && *p != 0) return p;
  return ZORBELIN_FAKETIME_LIBRARY;
}

// For libfaketime a bare date stops the clock, while "@" makes it start there and run on. A speed
// of 10 gives "@2026-12-23 10:00:00 x10"; when frozen, the speed is ignored.
std::string FakeTime::Setting() const {
  if (frozen) return start;
  return "@" + start + (speed > 1 ? " x" + std::to_string(speed) : std::string());
}

std::vector<std::string> DoorEnvironment(const std::optional<FakeTime>& fake_time,
                                         const std::vector<std::string>& extra) {
  std::vector<std::string> own = extra;
  if (fake_time) {
    own.push_back("LD_PRELOAD=" + FakeTimeLibrary());
    own.push_back("FAKETIME=" + fake_time->Setting());
    // Keeps timeouts that use the monotonic clock running; otherwise they would stand still with
    // the date.
    if (fake_time->frozen) own.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    // The preloaded clock library comes before the sanitizer runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already in this process's environment are kept in front of the added one.
    own.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr && *asan != 0 ? std::string(asan) + ":" : "") +
                  "verify_asan_link_order=0");
  }
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // Inherited entries with the same name are left out, because with two entries of one name the
    // door could find the old value first.
    const bool replaced =
        std::any_of(own.begin(), own.end(), [&](const std::string& o) { return NameOf(o) == NameOf(entry); });
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), own.begin(), own.end());
  return env;
}

// Words, environment and descriptor lists are built before the fork, so the child has little left
// to do but system calls. With a launcher, that is what gets executed and the program's path
// follows it; an emulator works the same way but also gets the program's argv[0]. A native program
// is executed directly, with its own name as the first word.
pid_t Launch(const DoorLaunch& launch) {
  std::vector<std::string> words = launch.launcher;
  std::string program_word = launch.program;
  if (words.empty()) {
    const std::string own_name = launch.name.empty() ? launch.program : launch.name;
    words = ProgramEmulator();
    if (words.empty()) {
      program_word = own_name;
    } else {
      words.insert(words.end(), {"-0", own_name});  // qemu-user's argv[0] for the program
    }
  }
  // Must be read before the program's word is added, because an empty list is what marks a native
  // start.
  const std::string exec_path = words.empty() ? launch.program : words.front();
  words.push_back(program_word);
  words.insert(words.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env = DoorEnvironment(launch.fake_time, launch.env);
  std::vector<char*> argv;
  // The pointers lead into the strings of words and env, so neither may change from here until the
  // exec.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string folder = launch.folder.string();

  // Every descriptor the child keeps: (descriptor here, number there).
  std::vector<std::pair<int, int>> keep = {{launch.stdin_fd, 0}, {launch.stdout_fd, 1}, {launch.stderr_fd, 2}};
  keep.insert(keep.end(), launch.inherit.begin(), launch.inherit.end());
  // With a descriptor handed over as number 5, this is 5, and the temporary copies below are made
  // from 6 upwards.
  int highest = 2;
  for (const auto& k : keep) highest = std::max(highest, k.second);

  std::vector<int> moved(keep.size(), -1);  // made here: the child allocates nothing

  const pid_t pid = ::fork();
  // A failed fork also returns here, and the caller gets -1.
  if (pid != 0) return pid;

  // Only a session leader can take a controlling terminal, so the second flag needs the new
  // session as well.
  if (launch.new_session || launch.stdin_is_controlling_tty) ::setsid();
  const int null_fd = ::open("/dev/null", O_RDWR);
  // Out of the way of every target first, so no dup2 overwrites a source still needed.
  for (std::size_t i = 0; i < keep.size(); ++i)
    moved[i] = ::fcntl(keep[i].first >= 0 ? keep[i].first : null_fd, F_DUPFD, highest + 1);
  // The copies made by dup2 are not close-on-exec, so they survive into the program even if the
  // originals were.
  for (std::size_t i = 0; i < keep.size(); ++i) ::dup2(moved[i], keep[i].second);
  // Closes gaps between the wanted numbers: with 0, 1, 2 and 5 kept, these are 3 and 4. The range
  // closed after the loop takes the temporary copies.
  for (int fd = 3; fd <= highest; ++fd) {
    if (std::none_of(keep.begin(), keep.end(), [fd](const auto& k) { return k.second == fd; })) ::close(fd);
  }
  ::close_range(static_cast<unsigned>(highest) + 1, ~0U, 0);
  // Comes after the dup2 calls, as only now is descriptor 0 the caller's terminal.
  if (launch.stdin_is_controlling_tty) ::ioctl(0, TIOCSCTTY, 0);
  ::signal(SIGPIPE, SIG_DFL);
  // From here on a relative program path is looked up from the door's folder, and in_child runs
  // there too.
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
  if (launch.in_child && !launch.in_child()) ::_exit(126);
  ::execve(exec_path.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child killed by SIGKILL, signal 9, gives 137, as a shell reports it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

PlayedVisit PlayThrough(int line_fd, int err_fd, pid_t child, std::chrono::seconds guard) {
  const std::vector<std::string> marks = {"Onko sinulla ANSI-tuki", "Paina kirjainta", "Uusi peli (K/e) ? ",
                                          "Paina jotakin"};
  // The last three bytes are Ä, Ö and Å in code page 437. After all 29 letters the caller starts
  // again at A.
  const std::string letters = "AEINSTLKOUMRHVJPYDGBFCWXZQ\x8E\x99\x8F";
  PlayedVisit visit;
  std::size_t next_letter = 0;
  // Everything before this position has been answered. It moves only past a found mark, so a
  // prompt split over two reads is still recognised once its rest arrives.
  std::size_t scanned = 0;
  const auto give_up = std::chrono::steady_clock::now() + guard;
  pollfd fds[2] = {{line_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // Wakes at least once a second, so that the guard is also checked while the door is silent.
    const int ready = ::poll(fds, 2, 1000);
    if (ready < 0 && errno != EINTR) return visit;
    if (std::chrono::steady_clock::now() > give_up) {
      if (child > 0) ::kill(child, SIGKILL);
      return visit;
    }
    if (ready <= 0) continue;
    char buf[8192];
    if (fds[1].fd >= 0 && fds[1].revents != 0) {
      const ssize_t n = ::read(fds[1].fd, buf, sizeof buf);
      if (n > 0) visit.err.append(buf, static_cast<std::size_t>(n));
      // poll skips negative descriptors, and the loop ends when both are negative. An err_fd of -1
      // therefore counts as closed from the start.
      if (n <= 0 && !(n < 0 && errno == EINTR)) fds[1].fd = -1;
    }
    if (fds[0].fd < 0 || fds[0].revents == 0) continue;
    const ssize_t n = ::read(fds[0].fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fds[0].fd = -1;
      continue;
    }
    visit.line.append(buf, static_cast<std::size_t>(n));
    // One read may bring several prompts; they are answered in the order they appear.
    while (const auto mark = NextMark(visit.line, scanned, marks)) {
      scanned = mark->second + marks[mark->first].size();
      const std::string answer = mark->first == 0   ? "\r"
                                 : mark->first == 1 ? letters.substr(next_letter++ % letters.size(), 1)
                                 : mark->first == 2 ? "e"
                                                    : " ";
      ::send(line_fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
  }
  // Reached only when both descriptors have closed; the early returns leave it false.
  visit.ended = true;
  return visit;
}

}  // namespace zb::harness
