// The BBS side of an end-to-end run: folders, line hand-over, start, reading, reaping.
#include "tests/e2e/bbs_side.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/cp437.hpp"

namespace zb::e2e {
namespace fs = std::filesystem;

namespace {

// It reads errno, so call it straight after the failing call, before another library call can
// change the value.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// openpty() takes no close-on-exec option, so the flag is added afterwards. The current flags are
// read first so that others stay set.
void SetCloseOnExec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// A listening loopback socket on a port the kernel picks.
int ListenLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes bind() choose a free port, which getsockname() then reads back into addr; the
  // number is known only after that.
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fail("bind");
  if (::listen(fd, 4) != 0) Fail("listen");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Callers that must
// tell the two apart check for existence first, as DoorFolder::Read does.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The line end follows the last line too, so the text always closes with eol unless the list is
// empty.
std::string Lines(const std::vector<std::string>& lines, const char* eol) {
  std::string out;
  for (const auto& l : lines) out += l + eol;
  return out;
}

}  // namespace

std::string Cp(std::string_view utf8) { return Cp437(utf8); }

// --- DoorFolder ---------------------------------------------------------------------------

DoorFolder::DoorFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. The pattern is a mutable string because mkdtemp()
  // writes the chosen name over the six X characters.
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/zorbelin-e2e-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  base_ = pattern;
  // The door gets a subfolder of its own, so logs written to base_ never appear among the door's
  // files.
  dir_ = base_ / "door";
  fs::create_directory(dir_);
  fs::copy_file(fs::path(ZORBELIN_SOURCE_DIR) / "data" / "zorbeln.cfg", dir_ / "zorbeln.cfg");
  if (HaveWordList()) fs::copy_file(ZORBELIN_WORD_LIST, dir_ / "zorbeln.dat");
}

DoorFolder::~DoorFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(base_, ec);
}

bool DoorFolder::HaveWordList() { return fs::exists(ZORBELIN_WORD_LIST); }

bool DoorFolder::HaveEnglishDoor() { return fs::exists(fs::path(ZORBELIN_ENGLISH_DOOR) / "zorbeln.dat"); }

void DoorFolder::CopyEnglishDoor() const {
  const fs::path english = ZORBELIN_ENGLISH_DOOR;
  for (const char* name : {"zorbeln.cfg", "zorbeln.dat", "zorbeln.idx", "zorbeln-en.po"}) {
    // Write() truncates, so a file found here replaces the copy the constructor made, while a
    // missing one leaves the existing file in place.
    if (fs::exists(english / name)) Write(name, ReadWhole(english / name));
  }
}

void DoorFolder::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> DoorFolder::Read(const std::string& name) const {
  // Without this check a missing file would look like an empty one, since ReadWhole() returns ""
  // for both.
  if (!fs::exists(dir_ / name)) return std::nullopt;
  return ReadWhole(dir_ / name);
}

// --- drop files ---------------------------------------------------------------------------

std::string Door32Sys(int comm_type, int handle, const std::string& user, int minutes, const char* eol) {
  return Lines({std::to_string(comm_type), std::to_string(handle), "115200", "Synchronet 3.19c", "17", user, "Vieras",
                "50", std::to_string(minutes), "1", "1"},
               eol);
}

std::string DoorSys(int com, const std::string& user, int minutes, const char* eol) {
  // clang-format off
  std::vector<std::string> lines {"COM" + std::to_string(com) + ":",
                                  "38400", "8", "1", "N", "Y", "Y", "Y", "N", user, "Helsinki",
                                  "09-555-0101", "09-555-0102", "SALAINEN", "50", "12", "12/22/26",
                                  std::to_string(minutes * 60), std::to_string(minutes), "GR", "24", "N",
                                  "1,2", "1", "12/31/99", "17", "Z", "0", "0", "0", "9999"};
  // clang-format on
  // Several BBS programs write the longer 52-line form; the door reads the first 31.
  for (int i = 32; i <= 52; ++i) lines.push_back("0");
  return Lines(lines, eol);
}

std::string Dorinfo(int com, const std::string& first, const std::string& last, int minutes) {
  return Lines({"Quelvon Testi-BBS", "SEPPO", "SYSOP", "COM" + std::to_string(com), "38400 BAUD,N,8,1", "0", first,
                last, "Helsinki", "1", "50", std::to_string(minutes)},
               "\r\n");
}

// --- DoorRun ------------------------------------------------------------------------------

DoorRun::DoorRun(const DoorFolder& folder, LineKind kind) : folder_(folder), kind_(kind) {
  // Each case sets only the descriptors its line needs and leaves the rest at -1, which the other
  // methods read as "none".
  switch (kind_) {
    case LineKind::kInheritedSocket: {
      int sv[2];
      // Both ends are close-on-exec, so the door keeps only the copy handed to it in Start(). If
      // it also held the caller's end, HangUp() could not produce an end of file on its side.
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) Fail("socketpair");
      caller_fd_ = sv[0];
      door_fd_ = sv[1];
      // BBS software may hand the socket over in non-blocking mode.
      ::fcntl(door_fd_, F_SETFL, ::fcntl(door_fd_, F_GETFL) | O_NONBLOCK);
      break;
    }
    case LineKind::kTelnetSocket: {
      const int listener = ListenLoopback(port_);
      caller_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr.sin_port = htons(static_cast<std::uint16_t>(port_));
      // The kernel completes the connection into the listener's queue, so connect() can return
      // before accept4() is called and one thread can do both in this order.
      if (::connect(caller_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fail("connect");
      door_fd_ = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (door_fd_ < 0) Fail("accept");
      ::close(listener);
      break;
    }
    case LineKind::kLoopbackTcp:
      // No caller_fd_ exists yet: Pump() accepts the door's connection once the program runs, and
      // WriteNow() waits for that.
      listen_fd_ = ListenLoopback(port_);
      break;
    case LineKind::kStdioPty:
    case LineKind::kSerialPty: {
      int master = -1;
      int slave = -1;
      if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) Fail("openpty");
      SetCloseOnExec(master);
      SetCloseOnExec(slave);
      caller_fd_ = master;
      pts_path_ = ::ptsname(master);
      if (kind_ == LineKind::kStdioPty) {
        door_fd_ = slave;
        // Start() closes door_fd_, so a second descriptor for the slave is kept for PtyIsCooked()
        // to query after the run. The 3 keeps the duplicate clear of the standard descriptors 0 to
        // 2.
        bbs_slave_fd_ = ::fcntl(slave, F_DUPFD_CLOEXEC, 3);
      } else {
        // The door opens this pty by its path, so door_fd_ stays -1 and Start() has nothing to
        // hand over.
        bbs_slave_fd_ = slave;
      }
      break;
    }
  }
}

DoorRun::~DoorRun() {
  // Once exit_code_ is set the child has been reaped and its pid may belong to another process, so
  // it must not be signalled again.
  if (pid_ > 0 && !exit_code_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // Negative values cover both lines never opened and those already closed, including the -2 that
  // Pump() sets.
  for (const int fd : {caller_fd_, door_fd_, listen_fd_, bbs_slave_fd_}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string DoorRun::PortSwitch() const {
  switch (kind_) {
    case LineKind::kInheritedSocket:
      return "";
    case LineKind::kTelnetSocket:
      // This is the descriptor's number inside the door, not door_fd_, which is its number in the
      // test process.
      return "/Ptelnet:" + std::to_string(kLineFd);
    case LineKind::kStdioPty:
      return "/Pstdio";
    case LineKind::kLoopbackTcp:
      return "/Ptcp:127.0.0.1:" + std::to_string(port_);
    case LineKind::kSerialPty:
      return "/P" + pts_path_;
  }
  return "";
}

// Opens fresh logs, fills in the launch description for this kind of line, starts the program and
// then drops the test's copy of the door's end. Each start truncates both logs.
void DoorRun::Start(const std::vector<std::string>& args, const std::optional<FakeTime>& fake_time) {
  const int err_fd =
      ::open((folder_.Base() / "sysop.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  const int out_fd =
      ::open((folder_.Base() / "stdout.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (err_fd < 0 || out_fd < 0) Fail("logs");
  harness::DoorLaunch launch;
  launch.folder = folder_.Dir();
  launch.args = args;
  launch.fake_time = fake_time;
  launch.stderr_fd = err_fd;
  launch.new_session = true;
  launch.env = env_;
  if (kind_ == LineKind::kStdioPty) {
    // The pty serves as both stdin and stdout, so stdout.log is created but stays empty for this
    // kind.
    launch.stdin_fd = door_fd_;
    launch.stdout_fd = door_fd_;
    launch.stdin_is_controlling_tty = true;
  } else {
    launch.stdout_fd = out_fd;
  }
  // The socket appears in the door as kLineFd, the number PortSwitch() names for a telnet line.
  if (kind_ == LineKind::kInheritedSocket || kind_ == LineKind::kTelnetSocket) launch.inherit = {{door_fd_, kLineFd}};
  pid_ = harness::Launch(launch);
  ::close(err_fd);
  ::close(out_fd);
  if (pid_ < 0) Fail("fork");
  // The door holds its end now; the BBS keeps only the caller's.
  if (door_fd_ >= 0) {
    ::close(door_fd_);
    // Resetting it stops the destructor from closing the number a second time. Closing the test's
    // copy also matters for reading: end of file arrives on the caller's end only when no copy of
    // the door's end is open.
    door_fd_ = -1;
  }
}

void DoorRun::Send(std::string_view bytes) {
  if (!utf8_terminal_) {
    SendRaw(bytes);
    return;
  }
  SendRaw(Utf8FromCp437(bytes));
}

void DoorRun::SendRaw(std::string_view bytes) {
  // With a delay set, the bytes are only queued. They leave during a later Pump(), so a test has
  // to keep waiting or draining for them to reach the door.
  if (delay_ > Millis(0)) {
    to_door_.push_back({std::chrono::steady_clock::now() + delay_, std::string(bytes)});
    return;
  }
  WriteNow(bytes);
}

int DoorRun::MoveDelayed() {
  const auto now = std::chrono::steady_clock::now();
  // Entries are appended with the same delay added to a rising clock, so the front is the earliest
  // and the loop can stop at the first one not yet due.
  while (!to_door_.empty() && to_door_.front().due <= now) {
    // The entry leaves the queue before it is written because WriteNow() may call Pump(), which
    // comes back here; an entry still queued would be sent twice.
    const std::string bytes = std::move(to_door_.front().bytes);
    to_door_.pop_front();
    // Bytes still in the relay when the line closes are dropped.
    if (caller_fd_ >= 0) WriteNow(bytes);
  }
  while (!from_door_.empty() && from_door_.front().due <= now) {
    const std::string bytes = std::move(from_door_.front().bytes);
    from_door_.pop_front();
    TakeBytes(bytes);
  }
  auto next = std::chrono::steady_clock::time_point::max();
  if (!to_door_.empty()) next = std::min(next, to_door_.front().due);
  if (!from_door_.empty()) next = std::min(next, from_door_.front().due);
  if (next == std::chrono::steady_clock::time_point::max()) return -1;
  // Rounds up, because the cast cuts fractions: 4.6 ms left becomes 4, then 5. Without the extra
  // millisecond, poll() could wake too early and spin at zero.
  return static_cast<int>(std::chrono::duration_cast<Millis>(next - now).count()) + 1;
}

// On a loopback line the door may not have connected yet, so this pumps for up to kPrompt before
// giving up with an exception.
void DoorRun::WriteNow(std::string_view bytes) {
  if (caller_fd_ < 0 && listen_fd_ >= 0) {
    const auto deadline = std::chrono::steady_clock::now() + kPrompt;
    while (caller_fd_ < 0 && std::chrono::steady_clock::now() < deadline) Pump(20);
  }
  if (caller_fd_ < 0) throw std::runtime_error("the caller's line is not connected");
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write() may take only part: if 10 of 25 bytes go, the next round sends the other 15 from
    // offset 10. A temporary refusal pumps first, so the door's output is read before the retry.
    const ssize_t n = ::write(caller_fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      Pump(10);
    } else {
      Fail("write to the door");
    }
  }
}

// Closing the listener as well keeps Pump() from accepting a door that connects after the caller
// has gone.
void DoorRun::HangUp() {
  if (caller_fd_ >= 0) ::close(caller_fd_);
  caller_fd_ = -1;
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
}

// One step of the run, on which the waiting methods are built: move due relay bytes, wait for the
// line at most timeout_ms, take one read, then check whether the door has ended.
void DoorRun::Pump(int timeout_ms) {
  const int next_due = MoveDelayed();
  // The wait is cut to the relay's next due time; otherwise delayed bytes would sit until the full
  // timeout passed.
  if (next_due >= 0) timeout_ms = std::min(timeout_ms, next_due);
  if (caller_fd_ < 0 && listen_fd_ >= 0) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) > 0) {
      caller_fd_ = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      ::close(listen_fd_);
      // One connection is accepted and the listener is dropped, so later calls take the reading
      // path below.
      listen_fd_ = -1;
    }
    Reap(false);
    return;
  }
  if (caller_fd_ < 0) {
    ::poll(nullptr, 0, timeout_ms);
    Reap(false);
    return;
  }
  pollfd p{caller_fd_, POLLIN, 0};
  // A hang-up or error also leads to read(), whose result is what shows that the line has ended.
  if (::poll(&p, 1, timeout_ms) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    char buf[65536];
    const ssize_t n = ::read(caller_fd_, buf, sizeof buf);
    if (n > 0 && delay_ > Millis(0)) {
      from_door_.push_back({std::chrono::steady_clock::now() + delay_, std::string(buf, static_cast<std::size_t>(n))});
    } else if (n > 0) {
      TakeBytes(std::string_view(buf, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // The door closed its end: keep the fd, but there is nothing more to read.
      ::close(caller_fd_);
      // Any negative value means there is no line, so later pumps only wait and reap.
      caller_fd_ = -2;
    }
  }
  Reap(false);
}

// The caller's client answers the terminal-type question (option 24) when it has a type,
// and the window-size question (option 31) when it has a size.
void DoorRun::TelnetAnswer(std::uint8_t verb, std::uint8_t option, std::string_view sub) {
  constexpr std::uint8_t kTerminalType = 24;
  constexpr std::uint8_t kWindowSize = 31;
  // 0xFD is the telnet DO verb. A client without a size stays silent instead of refusing.
  if (option == kWindowSize && verb == 0xFD && window_.first > 0) {
    std::string size = "\xFF\xFB\x1F\xFF\xFA\x1F";
    for (const int n : {window_.first, window_.second}) {
      // Each dimension goes out as two bytes, high first: 80 by 25 is 00 50 00 19. A byte of FF
      // must be doubled inside a subnegotiation, so 255 columns become 00 FF FF.
      for (const int b : {n >> 8, n & 0xFF}) {
        size += static_cast<char>(b);
        if (b == 0xFF) size += '\xFF';
      }
    }
    SendRaw(size + "\xFF\xF0");
    return;
  }
  if (option != kTerminalType || terminal_type_.empty()) return;
  // The exchange has two steps: DO is answered with WILL, and the type itself is sent only when
  // the door follows with a SEND subnegotiation, whose body is 01.
  if (verb == 0xFD) {
    SendRaw("\xFF\xFB\x18");
  } else if (verb == 0xFA && sub == "\x01") {
    // The length 4 is explicit because the literal ends in a zero byte, which would otherwise be
    // taken for its end.
    SendRaw(std::string("\xFF\xFA\x18\x00", 4) + terminal_type_ + "\xFF\xF0");
  }
}

void DoorRun::TakeBytes(std::string_view raw) {
  std::string plain;
  if (kind_ != LineKind::kTelnetSocket) {
    plain = raw;
  } else {
    // Telnet framing off: IAC IAC is a data byte FF; commands, negotiations and
    // subnegotiations are dropped.
    for (const char c : raw) {
      const auto b = static_cast<std::uint8_t>(c);
      // The state is a member because one read can end in the middle of a sequence. 0 is plain
      // data, 1 follows an IAC, 2 awaits an option, 3 is inside a subnegotiation and 4 follows an
      // IAC there.
      switch (telnet_state_) {
        case 0:
          if (b == 0xFF)
            telnet_state_ = 1;
          else
            plain += c;
          break;
        case 1:
          if (b == 0xFF) {
            plain += c;
            telnet_state_ = 0;
          } else if (b >= 0xFB) {
            telnet_verb_ = b;
            telnet_state_ = 2;
          } else if (b == 0xFA) {
            telnet_sub_.clear();
            telnet_state_ = 3;
          } else {
            telnet_state_ = 0;
          }
          break;
        case 2:
          TelnetAnswer(telnet_verb_, b, {});
          telnet_state_ = 0;
          break;
        case 3:
          if (b == 0xFF)
            telnet_state_ = 4;
          else
            telnet_sub_ += c;
          break;
        default:
          // F0 closes the subnegotiation: the first collected byte is the option and the rest its
          // body. The empty check protects the index and substr(1).
          if (b == 0xF0 && !telnet_sub_.empty()) {
            TelnetAnswer(0xFA, static_cast<std::uint8_t>(telnet_sub_[0]), std::string_view(telnet_sub_).substr(1));
          }
          telnet_state_ = b == 0xF0 ? 0 : 3;
          break;
      }
    }
  }
  received_ += plain;
  if (utf8_terminal_) {
    screen_.FeedUtf8(plain);
  } else {
    screen_.FeedCp437(plain);
  }
  // The terminal's own answers (where its cursor stands) go back down the line.
  if (const std::string replies = screen_.TakeReplies(); !replies.empty() && caller_fd_ >= 0) SendRaw(replies);
}

void DoorRun::Reap(bool block) {
  // A child can be reaped only once, so a stored exit code ends the matter.
  if (pid_ <= 0 || exit_code_) return;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (r != pid_) return;
  // A signal death is folded into the same number: SIGKILL, 9, gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool DoorRun::Running() {
  Reap(false);
  return pid_ > 0 && !exit_code_;
}

bool DoorRun::WaitUntil(const std::function<bool(const CallerTerminal&)>& done, Millis limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int quiet_after_exit = 0;
  for (;;) {
    // Checked before the deadline, so even a zero limit tests the current screen once.
    if (done(screen_)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const std::size_t before = received_.size();
    Pump(20);
    // Once the door has ended and its last bytes are read, nothing more can change.
    if (exit_code_ && from_door_.empty() && received_.size() == before && ++quiet_after_exit > 5) {
      // Reached on the sixth pump after the exit that brings nothing new, so a failed wait ends
      // early instead of using up the whole limit.
      return done(screen_);
    }
  }
}

bool DoorRun::WaitForText(std::string_view utf8, Millis limit) {
  // Shows() searches row by row, so text that wraps onto a second row is not found.
  return WaitUntil([&](const CallerTerminal& t) { return t.Shows(utf8); }, limit);
}

void DoorRun::Drain(Millis how_long) {
  const auto deadline = std::chrono::steady_clock::now() + how_long;
  while (std::chrono::steady_clock::now() < deadline) Pump(20);
}

std::optional<int> DoorRun::WaitForExit(Millis limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!exit_code_ && std::chrono::steady_clock::now() < deadline) Pump(20);
  if (!exit_code_) {
    ::kill(pid_, SIGKILL);
    // Blocks until the killed child is collected, which also stores its code and keeps the
    // destructor from signalling the pid again.
    Reap(true);
    return std::nullopt;
  }
  // What the door wrote before it ended is still on the way.
  for (int i = 0; i < 10 || !from_door_.empty(); ++i) {
    const std::size_t before = received_.size();
    Pump(10);
    // At least four rounds run before a quiet one may end the loop. Ten is the most, unless the
    // relay still holds bytes.
    if (received_.size() == before && i > 2 && from_door_.empty()) break;
  }
  return exit_code_;
}

std::string DoorRun::SysopLog() const { return ReadWhole(folder_.Base() / "sysop.log"); }
std::string DoorRun::StdoutLog() const { return ReadWhole(folder_.Base() / "stdout.log"); }

bool DoorRun::PtyIsCooked() const {
  termios t{};
  // Line kinds without a pty have no slave descriptor and report false.
  if (bbs_slave_fd_ < 0 || ::tcgetattr(bbs_slave_fd_, &t) != 0) return false;
  return (t.c_lflag & ICANON) != 0 && (t.c_lflag & ECHO) != 0;
}

}  // namespace zb::e2e
