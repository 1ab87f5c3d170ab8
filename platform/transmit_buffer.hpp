// The transmit buffer of a caller's line: bytes queue here and go out to the descriptor
// in blocks, the way a FOSSIL driver's output buffer does, so a whole screen costs a
// handful of write() calls instead of one per byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zb {

// A full repaint of a screen of box drawing on a UTF-8 line (three bytes a glyph) fits.
inline constexpr std::size_t kTransmitBufferSize = 16384;

// A descriptor that accepts nothing for this long is taken for a dead line.
inline constexpr int kDefaultStallLimitMs = 60000;

enum class DrainResult {
  kSent,         // everything went out
  kLost,         // a write failed, or the descriptor hung up or stalled
  kInterrupted,  // a hang-up or terminate signal arrived; the rest stays queued
};

class TransmitBuffer {
 public:
  // Appends one byte; true when the buffer is full afterwards and must be drained. Only
  // when a drain was cut short by a signal can it still be full here: then the byte is
  // dropped, as the program is about to end.
  bool Append(std::uint8_t byte);
  bool Empty() const { return start_ == end_; }
  std::size_t Size() const { return end_ - start_; }
  void Clear() { start_ = end_ = 0; }

  // Writes the queued bytes to `fd`, blocking or not, waiting in poll() for room.
  DrainResult WriteTo(int fd, int stall_limit_ms = kDefaultStallLimitMs);

  // write() system calls made so far.
  long WriteCalls() const { return write_calls_; }

 private:
  std::array<std::uint8_t, kTransmitBufferSize> data_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  long write_calls_ = 0;
};

}  // namespace zb
