// The escape-sequence filter of the caller's line: cursor and function keys of the
// caller's terminal arrive as escape sequences (CSI: ESC "[", parameter and intermediate
// bytes, one final byte 40-7E hex; SS3: ESC "O" and one byte) and are dropped whole, so
// an Up arrow (ESC [ A) does not play the letter A. A lone ESC, one that nothing follows
// within the escape timeout, still reaches the door as ESC. The state carries over
// between reads, so a sequence split across two reads is still recognised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zb {

// How long the filter waits after an ESC for the rest of a key sequence. A terminal sends
// a key's sequence in one piece, so its bytes arrive together over a network and at most
// one character time apart on a serial line (91 ms at 110 baud); a person who presses ESC
// alone does not notice a tenth of a second.
inline constexpr int kLineEscapeTimeoutMs = 100;

// A CSI longer than this is no key's sequence: what was gathered is dropped and the bytes
// after it are read as keys again.
inline constexpr std::size_t kEscapeSequenceLimit = 32;

class EscapeSequenceFilter {
 public:
  // Appends the door's bytes found in `in`, which arrived at `now_ms`, to `out`.
  void Feed(std::span<const std::uint8_t> in, std::int64_t now_ms, std::vector<std::uint8_t>& out);
  // Ends a sequence that nothing has continued within the timeout: a lone ESC goes to
  // `out`, the unfinished start of a longer sequence is dropped.
  void Expire(std::int64_t now_ms, std::vector<std::uint8_t>& out);
  // When Expire has something to end, or -1 when nothing is held.
  std::int64_t DueAtMs() const;

 private:
  enum class State : std::uint8_t { kData, kEscape, kCsi, kSs3 };
  void Take(std::uint8_t byte, std::vector<std::uint8_t>& out);

  State state_ = State::kData;
  std::size_t length_ = 0;  // bytes of the sequence so far
  std::int64_t last_ms_ = 0;
};

}  // namespace zb
