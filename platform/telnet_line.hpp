// The caller's own telnet connection, handed over as a socket descriptor: output FF goes
// out doubled, input passes the telnet filter. At open the door offers to echo and to
// suppress go-ahead, which puts the caller's client into character mode; a client that
// is already there ignores the repeat. Unless the character set was chosen for it, the
// line also asks the caller's terminal type (TERMINAL-TYPE, RFC 1091) and waits a short
// while for the answer: a type of the UTF-8 family makes the line UTF-8, any other type,
// a refusal or no answer in time keeps code page 437.
#pragma once

#include <string>

#include "platform/fd_line.hpp"
#include "platform/telnet_filter.hpp"

namespace zb {

// How long the open waits for the terminal type: two round trips (DO, WILL, SEND, IS)
// take a few hundred milliseconds even over a slow link, and a client that never answers
// delays the greeting by this much once.
inline constexpr int kTerminalTypeWaitMs = 1000;

class TelnetLine final : public FdLine {
 public:
  explicit TelnetLine(int fd);
  std::string TerminalType() const override { return terminal_type_; }
  std::string SysopNote() const override;

 protected:
  void Opened() override;
  void Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) override;
  void SendFramed(std::uint8_t byte) override;

 private:
  void Answered(const TelnetAnswer& answer);

  TelnetFilter filter_;
  bool asking_ = false;  // the terminal type was asked and has not been answered
  std::string terminal_type_;
};

}  // namespace zb
