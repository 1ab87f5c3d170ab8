// The caller's input filters in their order.
#include "platform/caller_input.hpp"

#include <algorithm>

namespace zb {

void CallerInput::Feed(std::span<const std::uint8_t> in, std::int64_t now_ms, std::vector<std::uint8_t>& out) {
  decoded_.clear();
  letters_.Expire(now_ms, decoded_);
  if (utf8_) {
    utf8_input_.Feed(in, decoded_);
  } else {
    letters_.Feed(in, now_ms, decoded_);
  }
  escapes_.Feed(decoded_, now_ms, out);
}

void CallerInput::Expire(std::int64_t now_ms, std::vector<std::uint8_t>& out) {
  decoded_.clear();
  letters_.Expire(now_ms, decoded_);
  escapes_.Expire(now_ms, out);
  // A held C3 came after any held escape start, so it follows it here too.
  escapes_.Feed(decoded_, now_ms, out);
}

std::int64_t CallerInput::DueAtMs() const {
  const std::int64_t a = letters_.DueAtMs();
  const std::int64_t b = escapes_.DueAtMs();
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace zb
