// Draining the transmit buffer: poll() for room first, so a descriptor that is
// non-blocking, or one whose reader has stopped reading, never spins or hangs the door.
#include "platform/transmit_buffer.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/signals.hpp"

namespace zb {
namespace {

constexpr int kPollSliceMs = 200;

bool SignalledToStop() { return HangupReceived() || TerminateRequested(); }

// One write of what the line takes. After a stop signal a socket takes only what fits at
// once: a blocking write would wait for a slow reader to make room for all of it.
ssize_t WriteSome(int fd, const std::uint8_t* data, std::size_t size) {
  if (SignalledToStop()) {
    const ssize_t n = ::send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0 || errno != ENOTSOCK) return n;
  }
  return ::write(fd, data, size);
}

}  // namespace

bool TransmitBuffer::Append(std::uint8_t byte) {
  // Room at the front, left by a partial drain, is reclaimed only when the end is reached: with
  // start_ 10000 and end_ 16384, the 6384 queued bytes move to the front.
  if (end_ == data_.size() && start_ > 0) {
    std::copy(data_.begin() + static_cast<std::ptrdiff_t>(start_), data_.end(), data_.begin());
    end_ -= start_;
    start_ = 0;
  }
  if (end_ < data_.size()) data_[end_++] = byte;
  return end_ == data_.size();
}

DrainResult TransmitBuffer::WriteTo(int fd, int stall_limit_ms) {
  using Steady = std::chrono::steady_clock;
  auto stalled_since = Steady::now();
  while (!Empty()) {
    pollfd p{fd, POLLOUT, 0};
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - stalled_since).count();
    if (waited >= stall_limit_ms) return DrainResult::kLost;
    // Once a stop signal has come, what the line takes at once still goes out, but
    // nothing waits for room: a flood of output queued after it costs no waits.
    const int slice =
        SignalledToStop() ? 0 : static_cast<int>(std::min<long long>(kPollSliceMs, stall_limit_ms - waited));
    const int ready = ::poll(&p, 1, slice);
    if (ready < 0) {
      if (errno != EINTR) return DrainResult::kLost;
      if (SignalledToStop()) return DrainResult::kInterrupted;
      continue;
    }
    if (ready == 0) {
      // No room yet: a signal that came meanwhile (during a write that it cut short, or
      // just before this wait) ends the drain here rather than at the stall limit.
      if (SignalledToStop()) return DrainResult::kInterrupted;
      continue;
    }
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return DrainResult::kLost;

    const ssize_t n = WriteSome(fd, data_.data() + start_, end_ - start_);
    ++write_calls_;
    if (n > 0) {
      start_ += static_cast<std::size_t>(n);
      stalled_since = Steady::now();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0 && errno == EINTR) {
      if (SignalledToStop()) return DrainResult::kInterrupted;
      continue;
    }
    return DrainResult::kLost;  // EPIPE, ECONNRESET, EIO: the caller is gone
  }
  Clear();
  return DrainResult::kSent;
}

}  // namespace zb
