// Escape-sequence filter state machine.
#include "platform/escape_sequence_filter.hpp"

namespace zb {
namespace {

// A four-state machine works through the line one byte at a time: Take passes a byte on, holds it
// or drops it according to the current state. Feed first lets Expire settle a sequence that has
// timed out, then takes the new bytes and stamps their arrival, from which Expire and DueAtMs
// count. A held ESC exists only as the state and is written out again from kEsc.
constexpr std::uint8_t kEsc = 0x1B;

bool CsiMiddle(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }  // parameter or intermediate
bool CsiFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

void EscapeSequenceFilter::Take(std::uint8_t byte, std::vector<std::uint8_t>& out) {
  switch (state_) {
    case State::kData:
      if (byte == kEsc) {
        state_ = State::kEscape;
        length_ = 1;
      } else {
        out.push_back(byte);
      }
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        length_ = 2;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == kEsc) {
        // The state stays kEscape, so the second ESC is now the held one: ESC ESC [ A yields a
        // single ESC.
        out.push_back(kEsc);  // the first of two: a key of its own
      } else {
        out.push_back(kEsc);
        out.push_back(byte);
        state_ = State::kData;
      }
      return;
    case State::kCsi:
      if (CsiFinal(byte)) {
        state_ = State::kData;
      } else if (CsiMiddle(byte)) {
        // ESC [ counts as 2, so 30 middle bytes reach 32 and the 31st ends the sequence, itself
        // dropped.
        if (++length_ > kEscapeSequenceLimit) state_ = State::kData;
      } else {
        // A control or 8-bit byte cannot belong to the sequence: it ends it, and is a key.
        state_ = State::kData;
        Take(byte, out);
      }
      return;
    case State::kSs3:
      state_ = State::kData;
      if (byte == kEsc) Take(byte, out);
      return;
  }
}

void EscapeSequenceFilter::Feed(std::span<const std::uint8_t> in, std::int64_t now_ms, std::vector<std::uint8_t>& out) {
  // An empty read must not restamp last_ms_, or it would prolong the wait of a held ESC.
  if (in.empty()) return;
  Expire(now_ms, out);
  for (const std::uint8_t byte : in) Take(byte, out);
  last_ms_ = now_ms;
}

void EscapeSequenceFilter::Expire(std::int64_t now_ms, std::vector<std::uint8_t>& out) {
  if (state_ == State::kData || now_ms < last_ms_ + kLineEscapeTimeoutMs) return;
  if (state_ == State::kEscape) out.push_back(kEsc);
  state_ = State::kData;
}

std::int64_t EscapeSequenceFilter::DueAtMs() const {
  return state_ == State::kData ? -1 : last_ms_ + kLineEscapeTimeoutMs;
}

}  // namespace zb
