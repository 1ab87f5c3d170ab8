// The server's side of an rlogin connection (RFC 1282), as one state machine fed the
// connection's bytes. First the client's start-up: a NUL, the client user, a NUL, the
// server user, a NUL, the terminal type and speed ("vt100/9600"), a NUL. Each field has
// a bound; a byte beyond it, or a start-up that does not begin with a NUL, refuses the
// connection, so nothing is buffered without end. After the start-up the bytes are the
// caller's, except the client's window-size messages (FF FF 's' 's' and rows, columns,
// x pixels, y pixels as 16-bit big-endian numbers), which are taken out and reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line.hpp"

namespace zb {

// The longest client user, server user and terminal field taken, in bytes.
inline constexpr std::size_t kRloginUserMost = 64;
inline constexpr std::size_t kRloginTerminalMost = 64;

struct RloginStartup {
  std::string client_user;
  std::string server_user;
  std::string terminal_type;  // the terminal field before its "/"
  std::string speed;          // after it; empty when there is none
};

class RloginProtocol {
 public:
  enum class Phase : std::uint8_t { kStartup, kData, kRefused };

  // Takes all of `in`; bytes of the caller (after the start-up) go to `out`.
  void Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
  Phase State() const { return phase_; }
  // Valid once the phase is kData.
  const RloginStartup& Startup() const { return startup_; }
  // Why the start-up was refused, for the sysop; empty otherwise.
  std::string_view Fault() const { return fault_; }
  // Overwrites the client user (a gate's secret) once it has been checked, so that it
  // does not stay in memory for the rest of the visit.
  void ForgetClientUser();
  // The latest window size the client sent since the last call.
  std::optional<WindowSize> TakeWindow();

 private:
  enum class Step : std::uint8_t { kLeadingNul, kClientUser, kServerUser, kTerminal };
  enum class Escape : std::uint8_t { kNone, kFf, kFfFf, kFfFfS, kSize };
  void StartupByte(std::uint8_t byte);
  void DataByte(std::uint8_t byte, std::vector<std::uint8_t>& out);
  void Refuse(std::string why);

  Phase phase_ = Phase::kStartup;
  Step step_ = Step::kLeadingNul;
  Escape escape_ = Escape::kNone;
  RloginStartup startup_;
  std::string terminal_;
  std::string fault_;
  std::uint8_t size_[8] = {};
  std::size_t size_bytes_ = 0;
  std::optional<WindowSize> window_;
};

}  // namespace zb
