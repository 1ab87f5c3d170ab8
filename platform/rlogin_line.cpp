// Rlogin line: the start-up under its time limit, the door's verdict, the answer, and the
// window-size messages over the descriptor line.
#include "platform/rlogin_line.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/terminal_type.hpp"

namespace zb {
namespace {

constexpr std::size_t kStartupChunk = 256;
// How long and how much a refused connection is still read before it is closed.
constexpr std::int64_t kGentleCloseMs = 500;
constexpr std::size_t kGentleCloseMost = 64 * 1024;
// The urgent byte by which an rlogin server asks the client for its window size.
constexpr char kWindowRequest = '\x80';

const std::string kIncompleteLine = SysopLine("the connection did not log in in time.");

// Urgent data is TCP's; other stream sockets (a test's socket pair) do not have it alike.
bool OnTcp(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return false;
  return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

}  // namespace

RloginLine::RloginLine(int fd, RloginAdmission admit)
    : FdLine(fd, fd, "rlogin:" + std::to_string(fd)), admit_(std::move(admit)) {}

void RloginLine::SendNow(std::string_view bytes, int flags) {
  // Best effort: a peer that has gone learns nothing, and the line is lost at the next look.
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::send(InputFd(), bytes.data() + at, bytes.size() - at, flags | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOTSOCK && flags == 0) {
      if (::write(InputFd(), bytes.data() + at, bytes.size() - at) > 0) continue;
    }
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

void RloginLine::CloseGently() {
  // Closed with the client's bytes unread, the connection would be reset, and a reset can
  // take the line just sent with it before the client reads it: the door ends its side
  // and reads what is still coming, a bounded while.
  ::shutdown(InputFd(), SHUT_WR);
  std::array<std::uint8_t, kStartupChunk> chunk{};
  std::size_t drained = 0;
  const std::int64_t deadline = NowMs() + kGentleCloseMs;
  while (drained < kGentleCloseMost) {
    const std::int64_t left = deadline - NowMs();
    pollfd p{InputFd(), POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return;
    const ssize_t n = ::read(InputFd(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    drained += static_cast<std::size_t>(n);
  }
}

bool RloginLine::ReadStartup(std::string& cause, std::string& caller_line) {
  const std::int64_t deadline = NowMs() + startup_limit_ms_;
  std::array<std::uint8_t, kStartupChunk> chunk{};
  while (protocol_.State() == RloginProtocol::Phase::kStartup) {
    const std::int64_t left = deadline - NowMs();
    pollfd p{InputFd(), POLLIN, 0};
    const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      cause = "the rlogin start-up was not complete within " + std::to_string(startup_limit_ms_ / 1000) + " seconds";
      caller_line = kIncompleteLine;
      return false;
    }
    const ssize_t n = ready < 0 ? -1 : ::read(InputFd(), chunk.data(), chunk.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      cause = "the rlogin client hung up during the start-up";
      return false;
    }
    protocol_.Feed(std::span(chunk.data(), static_cast<std::size_t>(n)), after_startup_);
  }
  if (protocol_.State() == RloginProtocol::Phase::kRefused) {
    cause = "rlogin start-up refused: " + std::string(protocol_.Fault());
    caller_line = kRloginMalformedLine;
    return false;
  }
  return true;
}

bool RloginLine::Connect(std::string& cause) {
  if (::fcntl(InputFd(), F_GETFL) == -1) {
    cause = Name() + ": descriptor " + std::to_string(InputFd()) + " is not open";
    return false;
  }
  std::string caller_line;
  bool admitted = ReadStartup(cause, caller_line);
  if (admitted) {
    const RloginVerdict verdict = admit_ ? admit_(protocol_.Startup()) : RloginVerdict{};
    protocol_.ForgetClientUser();
    admitted = verdict.admitted;
    if (!admitted) {
      cause = verdict.cause.empty() ? "the rlogin caller was not admitted" : verdict.cause;
      caller_line = verdict.caller_line;
    }
  }
  if (!admitted) {
    if (!caller_line.empty()) {
      SendNow(std::string(1, '\0') + caller_line + "\r\n");
      CloseGently();
    }
    return false;
  }
  if (OnTcp(InputFd())) {
    // The door sends its screens in blocks already; a small answer to a key must not wait
    // for the client's acknowledgement of the one before (Nagle's rule would hold it).
    const int on = 1;
    ::setsockopt(InputFd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  SendNow(std::string(1, '\0'));
  if (OnTcp(InputFd())) SendNow(std::string(1, kWindowRequest), MSG_OOB);
  if (Choice() == CharsetChoice::kAsk) SetUtf8(Utf8TerminalType(protocol_.Startup().terminal_type));
  return true;
}

void RloginLine::Opened() {
  TakeWindow();
  if (!after_startup_.empty()) TakeIn(after_startup_);
  after_startup_.clear();
}

void RloginLine::TakeWindow() {
  if (const std::optional<WindowSize> window = protocol_.TakeWindow()) window_ = *window;
}

void RloginLine::Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) {
  protocol_.Feed(raw, out);
  TakeWindow();
}

}  // namespace zb
