// The Finnish and Swedish letters in UTF-8 on a code page 437 line.
#include "platform/utf8_letters_filter.hpp"

#include "platform/escape_sequence_filter.hpp"

namespace zb {
namespace {

constexpr std::uint8_t kLead = 0xC3;

// The second byte after C3 and the CP437 letter of the pair; 0 for any other byte.
std::uint8_t Letter(std::uint8_t second) {
  switch (second) {
    case 0xA4:
      return 0x84;  // ä
    case 0xB6:
      return 0x94;  // ö
    case 0xA5:
      return 0x86;  // å
    case 0x84:
      return 0x8E;  // Ä
    case 0x96:
      return 0x99;  // Ö
    case 0x85:
      return 0x8F;  // Å
    default:
      return 0;
  }
}

}  // namespace

void Utf8LettersFilter::Feed(std::span<const std::uint8_t> in, std::int64_t now_ms, std::vector<std::uint8_t>& out) {
  if (in.empty()) return;
  Expire(now_ms, out);
  for (const std::uint8_t byte : in) {
    if (held_) {
      held_ = false;
      if (const std::uint8_t letter = Letter(byte); letter != 0) {
        out.push_back(letter);
        continue;
      }
      out.push_back(kLead);
    }
    if (byte == kLead) {
      held_ = true;
      held_since_ms_ = now_ms;
    } else {
      out.push_back(byte);
    }
  }
}

void Utf8LettersFilter::Expire(std::int64_t now_ms, std::vector<std::uint8_t>& out) {
  if (!held_ || now_ms < held_since_ms_ + kLineEscapeTimeoutMs) return;
  held_ = false;
  out.push_back(kLead);
}

std::int64_t Utf8LettersFilter::DueAtMs() const { return held_ ? held_since_ms_ + kLineEscapeTimeoutMs : -1; }

}  // namespace zb
