// The caller's own telnet connection, handed over as a socket descriptor: output FF goes
// out doubled, input passes the telnet filter. At open the door offers to echo and to
// suppress go-ahead, which puts the caller's client into character mode (a client that
// is already there ignores the repeat), and asks for the window size (NAWS, RFC 1073).
//
// Unless the character set was chosen for it, the line also finds out what the caller's
// terminal shows, in one round trip: it asks the terminal type (TERMINAL-TYPE, RFC 1091,
// with the SEND right behind the DO), and asks the terminal where its cursor stands
// before and after one two-byte UTF-8 character (ESC [ 6 n). One column means UTF-8, two
// code page 437, whatever the type says (a CP437 terminal may call itself xterm); where
// no cursor report comes, a type of the UTF-8 family makes the line UTF-8. The open waits
// a short while for the answers, longer once they are plainly on their way; an answer
// that comes later still decides, and the door repaints the caller's screen if it
// changed the character set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/cursor_report.hpp"
#include "platform/fd_line.hpp"
#include "platform/telnet_filter.hpp"

namespace zb {

// How long the open waits for a first answer; a client that never answers delays the
// greeting by this much once.
inline constexpr int kTerminalTypeWaitMs = 1000;
// How long it goes on waiting once an answer is plainly on its way (the client agreed to
// tell its type, or the first cursor report came), from the open.
inline constexpr int kAnswerOnItsWayMs = 4000;
// How long an answer may still come after the open and change the character set.
inline constexpr int kLateAnswerMs = 60000;

class TelnetLine final : public FdLine {
 public:
  explicit TelnetLine(int fd);
  std::string TerminalType() const override { return terminal_type_; }
  bool TakeCharsetSwitch() override;
  int HeldInputDueMs() const override;
  WindowSize Window() const override { return window_; }
  std::string SysopNote() const override;

 protected:
  void Opened() override;
  void Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) override;
  void SendFramed(std::uint8_t byte) override;

 private:
  void Answered(const TelnetAnswer& answer, bool type_in_same_read);
  void Reported(const CursorReport& report);
  // Milliseconds the open may still wait for the answers; 0 when it is done.
  std::int64_t WaitLeft() const;
  // The character set from what the caller's terminal has said so far.
  void Decide();
  bool Probing() const;

  TelnetFilter filter_;
  CursorReportScanner reports_;
  bool asking_ = false;         // the terminal's answers are still of use
  bool probing_ = false;        // the cursor probe went out with the type question
  bool opening_ = false;        // inside the open's wait
  bool type_pending_ = false;   // the type was asked and neither given nor refused
  bool type_promised_ = false;  // the client agreed to tell it
  std::vector<CursorReport> cursor_;
  std::int64_t asked_at_ = 0;
  std::int64_t first_answer_at_ = 0;  // 0 until the client answered anything
  std::int64_t first_wait_end_ = 0;
  bool switched_ = false;
  // A type came after the open: it decides once a cursor report that may follow it had
  // time to come (the terminal answers after the client), at late_at_ + kSettleMs.
  bool late_pending_ = false;
  std::int64_t late_at_ = 0;
  std::string terminal_type_;
  WindowSize window_;
};

}  // namespace zb
