// The caller's bytes on their way to the door, after a backend's own framing (telnet) is
// off: the character set first (UTF-8 decoded on a UTF-8 line, the UTF-8 Finnish letters
// recognised on a code page 437 line), then the escape-sequence filter. What comes out is
// code page 437 as the door reads and counts it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/escape_sequence_filter.hpp"
#include "platform/utf8_input.hpp"
#include "platform/utf8_letters_filter.hpp"

namespace zb {

class CallerInput {
 public:
  void SetUtf8(bool utf8) { utf8_ = utf8; }
  bool Utf8() const { return utf8_; }

  // Bytes that arrived at `now_ms`; the door's bytes are appended to `out`.
  void Feed(std::span<const std::uint8_t> in, std::int64_t now_ms, std::vector<std::uint8_t>& out);
  // Hands on what was held back longer than the escape timeout.
  void Expire(std::int64_t now_ms, std::vector<std::uint8_t>& out);
  // When Expire has something to do, or -1.
  std::int64_t DueAtMs() const;

 private:
  bool utf8_ = false;
  Utf8Input utf8_input_;
  Utf8LettersFilter letters_;
  EscapeSequenceFilter escapes_;
  std::vector<std::uint8_t> decoded_;
};

}  // namespace zb
