// Descriptor line: reads after poll(), buffered writes, carrier from the descriptor's
// state, raw mode for a terminal.
#include "platform/fd_line.hpp"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/cp437.hpp"

namespace zb {
namespace {

// Moves bytes between a caller's descriptors and the program. Open must succeed first; then
// DataReady reads, decodes and filters input into received_, and ReadChar hands it out byte by
// byte. SendChar converts and frames output into transmit_, which Flush writes. Once lost_ is set,
// reading and sending stop, but input already received can still be taken.
constexpr std::size_t kReadChunk = 512;

bool DescriptorOpen(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFL) != -1; }

// No echo, no line editing, no signals from keys and no translation either way; the
// speed, character size, parity and flow control stay as the BBS set them.
termios RawModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // With these two values a read returns as soon as one byte is there, with no timer.
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// A steady clock keeps changes of the system time from shortening or stretching the escape
// timeout.
std::int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FdLine::FdLine(int in_fd, int out_fd, std::string name)
    : in_fd_(in_fd), out_fd_(out_fd), name_(std::move(name)), now_ms_(SteadyNowMs) {}

FdLine::~FdLine() {
  // The terminal modes go back first, because that needs the descriptor still open.
  Restore();
  if (owned_) {
    ::close(in_fd_);
    if (out_fd_ != in_fd_) ::close(out_fd_);
  }
}

void FdLine::SetDescriptors(int in_fd, int out_fd, bool owned) {
  in_fd_ = in_fd;
  out_fd_ = out_fd;
  owned_ = owned;
}

bool FdLine::Open(std::string& cause) {
  if (open_) return true;
  // Connect comes before the checks because a backend may set the descriptors there.
  if (!Connect(cause)) return false;
  for (const int fd : {in_fd_, out_fd_}) {
    if (!DescriptorOpen(fd)) {
      cause = name_ + ": descriptor " + std::to_string(fd) + " is not open";
      return false;
    }
  }
  struct stat st {};
  if (::fstat(out_fd_, &st) == 0) {
    if (S_ISSOCK(st.st_mode)) out_kind_ = Kind::kSocket;
    if (S_ISFIFO(st.st_mode)) out_kind_ = Kind::kPipe;
  }
  if (::isatty(out_fd_)) out_kind_ = Kind::kTerminal;
  if (::isatty(in_fd_) && ::tcgetattr(in_fd_, &saved_) == 0) {
    const termios raw = RawModes(saved_);
    // Only a successful change is noted, so Restore leaves a terminal alone whose modes were not
    // changed here.
    if (::tcsetattr(in_fd_, TCSANOW, &raw) == 0) saved_modes_ = true;
  }
  open_ = true;
  lost_ = false;
  Opened();
  return true;
}

void FdLine::Restore() {
  if (!saved_modes_) return;
  ::tcsetattr(in_fd_, TCSANOW, &saved_);
  saved_modes_ = false;
}

bool FdLine::Carrier() {
  if (!open_ || lost_) return false;
  // POLLRDHUP must be asked for; poll reports hang-up, error and invalid descriptor unasked, so
  // the output entry requests nothing.
  std::array<pollfd, 2> p{{{in_fd_, POLLRDHUP, 0}, {out_fd_, 0, 0}}};
  const nfds_t count = out_fd_ == in_fd_ ? 1 : 2;
  const int ready = ::poll(p.data(), count, 0);
  if (ready >= 0) {
    for (nfds_t i = 0; i < count; ++i) {
      if ((p[i].revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) != 0) MarkLost();
    }
  }
  if (!lost_ && !CarrierSignal()) MarkLost();
  return !lost_;
}

void FdLine::Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) {
  out.insert(out.end(), raw.begin(), raw.end());
}

bool FdLine::ReadInput(int timeout_ms) {
  pollfd p{in_fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  std::array<std::uint8_t, kReadChunk> raw{};
  const ssize_t n = ::read(in_fd_, raw.data(), raw.size());
  if (n > 0) {
    framed_.clear();
    Decode(std::span(raw.data(), static_cast<std::size_t>(n)), framed_);
    input_.Feed(framed_, NowMs(), received_);
    return true;
  }
  // An interrupted read or one with no data yet leaves the line up.
  if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    MarkLost();  // end of stream, EIO from a closed pty, a reset connection
  }
  return false;
}

void FdLine::TakeIn(std::span<const std::uint8_t> caller_bytes) { input_.Feed(caller_bytes, NowMs(), received_); }

WindowSize FdLine::Window() const {
  winsize size{};
  if (!open_ || out_kind_ != Kind::kTerminal || ::ioctl(out_fd_, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

bool FdLine::DataReady() {
  if (read_at_ < received_.size()) return true;
  // The buffer is reused only when every byte has been taken, so no unread input is dropped.
  received_.clear();
  read_at_ = 0;
  if (open_ && !lost_) ReadInput(0);
  // Expiry comes after the read, so waiting bytes can still continue a held sequence.
  input_.Expire(NowMs(), received_);
  return read_at_ < received_.size();
}

int FdLine::HeldInputDueMs() const {
  const std::int64_t due = input_.DueAtMs();
  if (due < 0) return -1;
  // With due at 1100, a clock of 1040 gives 60 and one of 1200 gives 0, never a negative wait.
  return static_cast<int>(std::clamp<std::int64_t>(due - NowMs(), 0, kLineEscapeTimeoutMs));
}

void FdLine::ChooseCharset(CharsetChoice choice) {
  choice_ = choice;
  input_.SetUtf8(choice == CharsetChoice::kUtf8);
}

std::uint8_t FdLine::ReadChar() {
  // An empty buffer gives 0, just like a received zero byte; only DataReady tells them apart.
  if (read_at_ >= received_.size()) return 0;
  return received_[read_at_++];
}

bool FdLine::KernelQueueEmpty() {
  // The kernel's queue only grows when the door writes; once seen empty it stays so.
  if (!kernel_queue_busy_) return true;
  int queued = 0;
  bool known = false;
  switch (out_kind_) {
    case Kind::kSocket:
      // Only bytes not yet sent count: sent but unacknowledged ones are on the wire.
      // Sockets without that question (AF_UNIX) are asked for all they hold.
      if (!no_unsent_query_ && ::ioctl(out_fd_, SIOCOUTQNSD, &queued) == 0) {
        known = true;
      } else {
        // The failure is remembered, so later calls go straight to the other query.
        no_unsent_query_ = true;
        known = ::ioctl(out_fd_, SIOCOUTQ, &queued) == 0;
      }
      break;
    case Kind::kTerminal:
      known = ::ioctl(out_fd_, TIOCOUTQ, &queued) == 0;
      break;
    case Kind::kPipe:
      known = ::ioctl(out_fd_, FIONREAD, &queued) == 0;
      break;
    case Kind::kOther:
      break;
  }
  // A queue that cannot be measured counts as empty; otherwise a caller waiting for OutEmpty might
  // never finish.
  if (!known || queued == 0) kernel_queue_busy_ = false;
  return !kernel_queue_busy_;
}

bool FdLine::OutEmpty() {
  // A lost line counts as empty, since nothing more will go out.
  if (!open_ || lost_) return true;
  return transmit_.Empty() && KernelQueueEmpty();
}

void FdLine::QueueByte(std::uint8_t byte) {
  if (!open_ || lost_) return;
  if (transmit_.Append(byte)) Flush();
}

void FdLine::SendChar(std::uint8_t byte) {
  if (!input_.Utf8()) {
    SendFramed(byte);
    return;
  }
  const Utf8Form form = Utf8OfCp437Byte(byte);
  // Framing is applied to each UTF-8 byte: 82 hex (é) goes through SendFramed as C3, then A9.
  for (std::size_t i = 0; i < form.size; ++i) SendFramed(form.bytes[i]);
}

void FdLine::Flush() {
  if (!open_ || lost_ || transmit_.Empty()) return;
  // New output may fill the kernel's queue, so KernelQueueEmpty has to ask again.
  kernel_queue_busy_ = true;
  if (transmit_.WriteTo(out_fd_, stall_limit_ms_) == DrainResult::kLost) MarkLost();
}

}  // namespace zb
