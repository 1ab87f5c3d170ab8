// The BBS side of an end-to-end run: a door folder, the caller's line handed over the way
// Linux BBS software hands it to a native door, the real program started on it, and the
// caller's terminal watching everything that comes down the line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/caller_terminal.hpp"
#include "tests/support/door_launch.hpp"

namespace zb::e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// A generous give-up limit for anything the door should do at once.
inline constexpr Millis kPrompt = 8s;

// A temporary folder the door runs in: the settings file, the word list when the build
// made one, and whatever drop files a test writes. Removed at the end.
class DoorFolder {
 public:
  DoorFolder();
  ~DoorFolder();
  DoorFolder(const DoorFolder&) = delete;
  DoorFolder& operator=(const DoorFolder&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  // A place outside the door's folder for logs.
  const std::filesystem::path& Base() const { return base_; }
  std::filesystem::path PathOf(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, std::string_view bytes) const;
  std::optional<std::string> Read(const std::string& name) const;
  static bool HaveWordList();
  // The English door folder the build made (none without wamerican).
  static bool HaveEnglishDoor();
  // Its settings, word list, word table and catalogue in place of the Finnish ones.
  void CopyEnglishDoor() const;

 private:
  std::filesystem::path base_;
  std::filesystem::path dir_;
};

// How the caller's line reaches the door.
enum class LineKind {
  kInheritedSocket,  // a socket descriptor named in DOOR32.SYS (Synchronet socket I/O)
  kTelnetSocket,     // the caller's own telnet connection, /P telnet:N
  kStdioPty,         // stdin/stdout a pty left in cooked mode, /P stdio
  kLoopbackTcp,      // the door connects to a listener of the BBS, /P tcp:HOST:PORT
  kSerialPty,        // a pty standing for a serial device, /P /dev/pts/N
};

using harness::FakeTime;

// One run of the real program for one caller.
class DoorRun {
 public:
  static constexpr int kLineFd = 7;  // the descriptor number the door inherits its socket as

  DoorRun(const DoorFolder& folder, LineKind kind);
  ~DoorRun();
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  // The /P switch that points the active COM port at this line (empty for the socket
  // that DOOR32.SYS names).
  std::string PortSwitch() const;

  void Start(const std::vector<std::string>& args, const std::optional<FakeTime>& fake_time = std::nullopt);

  // The caller's terminal speaks UTF-8: what comes down the line is shown as UTF-8, and
  // Send() turns the CP437 keys it is given into UTF-8.
  void SetUtf8Terminal(bool utf8) { utf8_terminal_ = utf8; }
  // The terminal type a telnet caller's client reports when the door asks; empty: the
  // client does not answer the question.
  void SetTerminalType(std::string type) { terminal_type_ = std::move(type); }
  // The window size a telnet caller's client reports when the door asks (NAWS); 0 x 0:
  // the client does not answer.
  void SetWindowSize(int columns, int rows) { window_ = {columns, rows}; }
  // A relay between the door and the caller that holds every byte this long in each
  // direction, as a slow link does.
  void SetOneWayDelay(Millis delay) { delay_ = delay; }
  // NAME=VALUE entries over the door's environment (TERM=pc3, as Synchronet sets it).
  void SetEnvironment(std::vector<std::string> env) { env_ = std::move(env); }

  // Keys from the caller's keyboard (CP437), as the caller's terminal sends them.
  void Send(std::string_view bytes);
  // Bytes on the line exactly as given.
  void SendRaw(std::string_view bytes);
  // The caller hangs up: the BBS side of the line closes.
  void HangUp();

  // Reads what the door sent until the predicate holds or the limit passes.
  bool WaitUntil(const std::function<bool(const CallerTerminal&)>& done, Millis limit = kPrompt);
  bool WaitForText(std::string_view utf8, Millis limit = kPrompt);
  // Reads for a while, for checks that something does not come.
  void Drain(Millis how_long);

  // Waits for the door to end, reading the line meanwhile; the exit code, or nullopt when
  // it did not end in time (it is then killed). A signal death gives 128 + the signal.
  std::optional<int> WaitForExit(Millis limit = kPrompt);
  bool Running();

  const CallerTerminal& Screen() const { return screen_; }
  CallerTerminal& Screen() { return screen_; }
  // Every byte the door sent, after the telnet framing is taken off.
  const std::string& Received() const { return received_; }
  // What reached the sysop's side (stderr, the BBS's log).
  std::string SysopLog() const;
  // What reached stdout when stdout is not the caller's line.
  std::string StdoutLog() const;
  // The termios of the caller's pty as the BBS sees it after the run (stdio pty only).
  bool PtyIsCooked() const;
  pid_t Pid() const { return pid_; }

 private:
  void Pump(int timeout_ms);
  void TakeBytes(std::string_view raw);
  void WriteNow(std::string_view bytes);
  // The relay: moves what is due in either direction; milliseconds until the next is.
  int MoveDelayed();
  void Reap(bool block);

  const DoorFolder& folder_;
  LineKind kind_;
  int caller_fd_ = -1;     // the caller's end, read and written by the test
  int door_fd_ = -1;       // the end the door inherits (socket or pty slave)
  int listen_fd_ = -1;     // loopback TCP: the BBS's listener
  int bbs_slave_fd_ = -1;  // ptys: the slave kept open by the BBS side
  int port_ = 0;
  std::string pts_path_;
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  CallerTerminal screen_;
  std::string received_;
  void TelnetAnswer(std::uint8_t verb, std::uint8_t option, std::string_view sub);

  int telnet_state_ = 0;
  std::uint8_t telnet_verb_ = 0;
  std::string telnet_sub_;
  bool utf8_terminal_ = false;
  std::string terminal_type_;
  std::pair<int, int> window_{0, 0};
  std::vector<std::string> env_;
  struct Delayed {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  Millis delay_{0};
  std::deque<Delayed> to_door_;
  std::deque<Delayed> from_door_;
};

// A DOOR32.SYS as Synchronet and Mystic write it (LF or CR LF line ends).
std::string Door32Sys(int comm_type, int handle, const std::string& user, int minutes, const char* eol = "\r\n");
// A DOOR.SYS of 52 lines with the caller on COM port com (0 local) and the minutes left.
std::string DoorSys(int com, const std::string& user, int minutes, const char* eol = "\r\n");
// A DORINFO1.DEF for a caller on COM port com.
std::string Dorinfo(int com, const std::string& first, const std::string& last, int minutes);

// UTF-8 text in code page 437 (the door's own bytes).
std::string Cp(std::string_view utf8);

}  // namespace zb::e2e
