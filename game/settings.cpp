// Reading the daily allowance from the settings file.
#include "game/settings.hpp"

#include <string>

#include "platform/cp437.hpp"
#include "platform/dos_error.hpp"
#include "platform/files.hpp"

namespace zb {
namespace {

constexpr char kCtrlZ = '\x1A';

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 0x20; }

[[noreturn]] void StopNotANumber(std::string_view token) {
  std::string shown = Utf8FromCp437(token.substr(0, 20));
  if (token.size() > 20) shown += "...";
  StopWithIoError(kIoInvalidNumber, kSettingsFileName, "read",
                  "the daily allowance \"" + shown + "\" is not a whole number");
}

}  // namespace

std::uint8_t ParseDailyAllowance(std::string_view text) {
  if (const auto eof = text.find(kCtrlZ); eof != std::string_view::npos) text = text.substr(0, eof);

  // Line 1 ends at its CR; a lone LF does not end a DOS line.
  const auto cr = text.find('\r');
  if (cr == std::string_view::npos) return 0;
  std::size_t pos = cr + 1;
  while (pos < text.size() && IsSeparator(text[pos])) ++pos;
  if (pos == text.size()) return 0;
  std::size_t end = pos;
  while (end < text.size() && !IsSeparator(text[end])) ++end;
  const std::string_view token = text.substr(pos, end - pos);

  std::size_t i = 0;
  const bool negative = token[0] == '-';
  if (token[0] == '+' || token[0] == '-') ++i;
  if (i == token.size()) StopNotANumber(token);
  // Only the low 8 bits are kept, so the value is carried modulo 256 and no length of
  // digits can overflow.
  unsigned value = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c < '0' || c > '9') StopNotANumber(token);
    value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFF;
  }
  if (negative) value = (256 - value) & 0xFF;
  return static_cast<std::uint8_t>(value);
}

std::uint8_t ReadDailyAllowance() { return ParseDailyAllowance(ReadFileOrStop(kSettingsFileName)); }

}  // namespace zb
