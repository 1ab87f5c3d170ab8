// UTF-8 decoding of the caller's bytes.
#include "platform/utf8_input.hpp"

#include "platform/cp437.hpp"

namespace zb {
namespace {

bool Continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

void Utf8Input::Start(std::uint8_t byte, std::vector<std::uint8_t>& out) {
  if (byte < 0x80) {
    out.push_back(byte);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    code_ = byte & 0x1Fu;
    needed_ = 1;
    least_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_ = byte & 0x0Fu;
    needed_ = 2;
    least_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_ = byte & 0x07u;
    needed_ = 3;
    least_ = 0x10000;
  }
  // Anything else (a continuation byte with no start, C0, C1, F5-FF) is dropped.
}

void Utf8Input::Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  for (const std::uint8_t byte : in) {
    if (needed_ == 0) {
      Start(byte, out);
      continue;
    }
    if (!Continuation(byte)) {
      needed_ = 0;  // the unfinished character is dropped; this byte starts afresh
      Start(byte, out);
      continue;
    }
    code_ = (code_ << 6) | (byte & 0x3Fu);
    if (--needed_ > 0) continue;
    const bool valid = code_ >= least_ && code_ <= 0x10FFFF && !(code_ >= 0xD800 && code_ <= 0xDFFF);
    const int cp437 = valid ? UnicodeToCp437(code_) : -1;
    if (cp437 >= 0x80) out.push_back(static_cast<std::uint8_t>(cp437));
  }
}

}  // namespace zb
