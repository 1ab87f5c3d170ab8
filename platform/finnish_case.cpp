// Finnish upper-casing over CP437.
#include "platform/finnish_case.hpp"

namespace zb {

// Takes a CP437 byte, not UTF-8; other accented letters, such as é (0x82), come back unchanged.
std::uint8_t FinnishUpper(std::uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<std::uint8_t>(ch - 'a' + 'A');
  switch (ch) {
    case 0x84:  // ä
      return 0x8E;
    case 0x86:  // å
      return 0x8F;
    case 0x94:  // ö
      return 0x99;
    default:
      return ch;
  }
}

std::string FinnishUpper(std::string_view text) {
  std::string out(text);
  // Each byte maps to one byte, so the length never changes: 70 84 69 hex becomes 50 8E 49.
  for (char& c : out) c = static_cast<char>(FinnishUpper(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace zb
