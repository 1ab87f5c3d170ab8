// The caller's UTF-8 turned into code page 437 on a UTF-8 line: each character becomes
// its CP437 byte, the one the sysop's display shows as that glyph. A character CP437
// lacks is dropped whole, and so is one whose CP437 form is a control byte (a typed ☺
// must not act as Ctrl-A, nor ↕ as Ctrl-R); malformed bytes (a stray continuation byte,
// an overlong form, a surrogate, a sequence cut short by another start) are dropped.
// A sequence split across two reads is joined.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zb {

class Utf8Input {
 public:
  void Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

 private:
  void Start(std::uint8_t byte, std::vector<std::uint8_t>& out);

  char32_t code_ = 0;
  int needed_ = 0;      // continuation bytes still to come
  char32_t least_ = 0;  // the smallest code point this length may carry
};

}  // namespace zb
