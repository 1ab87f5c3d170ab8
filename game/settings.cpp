// Reading the settings file: the daily allowance and the two bulletin names.
#include "game/settings.hpp"

#include "platform/cp437.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_text.hpp"
#include "platform/files.hpp"

namespace zb {
namespace {

constexpr char kCtrlZ = '\x1A';

// The cast matters where char is signed: CP437 bytes from 0x80 up would be negative there and
// count as separators.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The first token after line 1 into `settings`.
void ParseDailyAllowance(std::string_view text, Settings& settings) {
  settings.daily_allowance = 0;
  if (const auto eof = text.find(kCtrlZ); eof != std::string_view::npos) text = text.substr(0, eof);

  // Line 1 ends at its CR or its LF; the line-end bytes are separators themselves.
  const auto line_end = text.find_first_of("\r\n");
  if (line_end == std::string_view::npos) return;
  // After CR LF this lands on the LF, which the loop skips along with blank lines.
  std::size_t pos = line_end + 1;
  while (pos < text.size() && IsSeparator(text[pos])) ++pos;
  if (pos == text.size()) return;
  std::size_t end = pos;
  while (end < text.size() && !IsSeparator(text[end])) ++end;
  const std::string_view token = text.substr(pos, end - pos);
  settings.allowance_token.assign(token);

  std::size_t i = 0;
  const bool negative = token[0] == '-';
  if (token[0] == '+' || token[0] == '-') ++i;
  // A sign with no digits after it is not a number.
  if (i == token.size()) {
    settings.daily_allowance.reset();
    return;
  }
  // Only the low 8 bits are kept, so the value is carried modulo 256 and no length of
  // digits can overflow.
  unsigned value = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c < '0' || c > '9') {
      settings.daily_allowance.reset();
      return;
    }
    // Reducing at each step gives the same low 8 bits as reducing once at the end: "300" goes 3,
    // 30, then 300 & 0xFF = 44.
    value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFF;
  }
  // Two's complement in 8 bits: "-1" gives 255, and the mask turns the 256 of "-0" back into 0.
  if (negative) value = (256 - value) & 0xFF;
  settings.daily_allowance = static_cast<std::uint8_t>(value);
}

}  // namespace

Settings ParseSettings(std::string_view text) {
  Settings settings;
  ParseDailyAllowance(text, settings);
  DosTextReader reader(text, DosTextReader::LineEnds::kDosOrLf);
  // Lines come only in sequence, so the free-text ones are read too and dropped.
  for (int line = 1; line <= 14; ++line) {
    std::string read = reader.ReadLine();
    if (line == 4) settings.ansi_bulletin = std::move(read);
    if (line == 6) settings.plain_bulletin = std::move(read);
    if (line == 8) settings.catalogue = std::move(read);
    if (line == 10) settings.player_names = std::move(read);
    if (line == 12) settings.html_page = std::move(read);
    if (line == 14) settings.page_bbs_name = std::move(read);
  }
  settings.alias_names = AliasNamesSetting(settings.player_names);
  return settings;
}

bool AliasNamesSetting(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  // A non-blank character was found above, so the backward search cannot fail.
  line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
  std::string lower;
  // Folds ASCII letters only, whatever the locale.
  for (const char c : line) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return lower == "alias" || lower == "handle";
}

Settings ReadSettings() { return ParseSettings(ReadOwnFileOrStop(kSettingsFileName, kSettingsMostBytes)); }

std::optional<Settings> TryReadSettings() {
  const auto text = TryReadOwnFile(ResolveFileName(kSettingsFileName), kSettingsMostBytes);
  if (!text) return std::nullopt;
  // A bad allowance token does not give nullopt here; it stops the program only in
  // DailyAllowanceOrStop.
  return ParseSettings(*text);
}

std::uint8_t DailyAllowanceOrStop(const Settings& settings) {
  // Tests for presence, not for non-zero: an allowance of 0 is returned.
  if (settings.daily_allowance) return *settings.daily_allowance;
  const std::string_view token = settings.allowance_token;
  // Cutting before the conversion counts CP437 characters and cannot split a UTF-8 sequence.
  std::string shown = Utf8FromCp437(token.substr(0, 20));
  if (token.size() > 20) shown += "...";
  StopWithIoError(kIoInvalidNumber, kSettingsFileName, "read",
                  "the daily allowance \"" + shown + "\" is not a whole number");
}

}  // namespace zb
