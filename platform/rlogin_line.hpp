// A caller's rlogin connection (RFC 1282), handed over as a socket descriptor by inetd or
// a systemd socket unit: the line reads the client's start-up, has the door decide on it,
// answers with the single NUL the protocol expects, and then carries the raw connection
// both ways, with the client's window-size messages taken out of the input. It asks for
// the window size once (the urgent byte 80 hex, as rlogind does).
//
// A start-up that breaks the form or a field's bound, that is not complete within
// kRloginStartupMs of the open, or that the door turns down ends the open: the caller
// gets one short line (after the NUL, so every client shows it) and the sysop the cause.
// The client user, which a gate uses for its secret, is in no cause.
//
// The terminal type of the start-up chooses the character set as a telnet caller's
// TERMINAL-TYPE answer does, unless the door chose one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fd_line.hpp"
#include "platform/program_exit.hpp"
#include "platform/rlogin_protocol.hpp"

namespace zb {

inline constexpr int kRloginStartupMs = 10000;

// The caller's line for a start-up that breaks the form, whether the protocol or the
// door's admission finds the fault.
inline const std::string kRloginMalformedLine = SysopLine("the connection did not log in properly.");

// The door's answer to a start-up: admitted, or turned down with a line for the caller and
// the cause for the sysop.
struct RloginVerdict {
  bool admitted = false;
  std::string caller_line;
  std::string cause;
};
using RloginAdmission = std::function<RloginVerdict(const RloginStartup& startup)>;

class RloginLine final : public FdLine {
 public:
  RloginLine(int fd, RloginAdmission admit);
  std::string TerminalType() const override { return protocol_.Startup().terminal_type; }
  WindowSize Window() const override { return window_; }
  // Tests give a shorter limit than the real one.
  void SetStartupLimitMs(int ms) { startup_limit_ms_ = ms; }

 protected:
  bool Connect(std::string& cause) override;
  void Opened() override;
  void Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) override;

 private:
  // Reads until the start-up is complete; false with the cause (and the caller's line,
  // where one is due) when it is not.
  bool ReadStartup(std::string& cause, std::string& caller_line);
  void SendNow(std::string_view bytes, int flags = 0);
  void CloseGently();
  void TakeWindow();

  RloginAdmission admit_;
  RloginProtocol protocol_;
  std::vector<std::uint8_t> after_startup_;
  WindowSize window_;
  int startup_limit_ms_ = kRloginStartupMs;
};

}  // namespace zb
