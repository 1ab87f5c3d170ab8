// Door information defaults and the shared number conversions.
#include "door/door_info.hpp"

#include <limits>

namespace zb {

// Gives the door information record its starting values and converts between numbers and text.
// ParseLong does the strict reading, and TextToLong turns its refusal into 0, so a caller that
// must tell a bad number from a real zero needs ParseLong.
void DoorInfoDefaults(DoorInfo& info) {
  info = DoorInfo{};
  info.bbs_name = "this BBS";
  info.user_name = "John Doe";
  info.location = "Nowhere";
  info.home_phone = "000-000-0000";
  info.data_phone = "000-000-0000";
  info.last_call_date = "00/00/00";
  info.graphics_mode = "GR";
  info.expiration_date = "99/99/99";
}

std::string LongToText(std::int32_t value) { return std::to_string(value); }

std::optional<std::int32_t> ParseLong(std::string_view text) {
  std::string s;
  for (const char c : text) {
    if (c != ' ') s.push_back(c);
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  // Refuses an empty text, a lone sign and a lone "$".
  if (i >= s.size()) return std::nullopt;
  // One more than the largest positive value, so that the most negative one still fits.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // Checked after every digit, so a long run of digits cannot overflow the 64-bit value.
    if (value > kLimit) return std::nullopt;
  }
  if (negative) value = -value;
  // The limit is 2147483648: with a minus sign it passes as the lowest value, without one it is
  // refused here.
  if (value >= kLimit) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t TextToLong(std::string_view text) { return ParseLong(text).value_or(0); }

}  // namespace zb
