// Fuzzes the text-to-number conversion against a plain reference built on from_chars,
// and checks that every value survives the way back from its decimal text.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "door/door_info.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

using zb::fuzz::Check;

bool IsDigitOf(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

std::optional<std::int32_t> Reference(std::string_view text) {
  std::string s;
  for (const char c : text) {
    if (c != ' ') s += c;
  }
  std::string_view rest = s;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  int base = 10;
  if (!rest.empty() && rest[0] == '$') {
    base = 16;
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  for (const char c : rest) {
    if (!IsDigitOf(c, base)) return std::nullopt;
  }
  // Leading zeros are harmless but can be many; drop them so from_chars sees the digits.
  while (rest.size() > 1 && rest[0] == '0') rest.remove_prefix(1);
  std::int64_t magnitude = 0;
  const auto [end, err] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
  if (err != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> parsed = zb::ParseLong(text);
  Check(parsed == Reference(text));
  Check(zb::TextToLong(text) == parsed.value_or(0));
  if (parsed) Check(zb::TextToLong(zb::LongToText(*parsed)) == *parsed);
  return 0;
}
