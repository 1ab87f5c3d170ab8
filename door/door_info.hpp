// The door information record: what the door knows about the caller and the BBS, filled
// once at start-up from defaults, the command line or a drop file, with the three status
// texts the status line and the chat show; and the number conversions the door shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zb {

struct DoorInfo {
  std::string bbs_name;  // at most 30
  std::uint8_t com_port = 0;
  std::int32_t baud_rate = 0;
  std::uint8_t parity = 0;
  std::uint8_t node_number = 1;
  bool flag_line5 = false;
  bool flag_line6 = true;
  bool flag_line7 = false;
  bool flag_line8 = true;
  bool flag_line9 = false;
  std::string user_name;   // at most 30
  std::string location;    // at most 30
  std::string home_phone;  // at most 30
  std::string data_phone;  // at most 30
  std::string password;    // at most 25
  std::int16_t security_level = 10;
  std::int16_t times_on = 0;
  std::string last_call_date;  // at most 8
  std::uint16_t seconds_left = 0;
  std::uint16_t minutes_left = 0;
  std::string graphics_mode;  // at most 2
  std::uint8_t page_length = 0;
  bool expert = false;
  std::string conferences;  // at most 20
  char conference_exited_from = '\0';
  std::string expiration_date;  // at most 8
  std::int16_t user_record_number = 0;
  char default_protocol = 'Z';
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
  std::int32_t daily_download_kilobytes = 0;
  std::int32_t daily_download_limit_kilobytes = 0;

  // The drop file's alias or handle field (at most 30): DOOR32.SYS line 7, DOOR.SYS
  // line 36 (line 10 where the file is shorter), DORINFOx.DEF's one name (line 7 alone
  // where line 8 repeats it). Empty in run types 0 and 1.
  std::string alias;

  // DOOR32.SYS only: the comm type (0 local, 1 serial, 2 telnet/socket) and handle.
  int door32_comm_type = -1;
  int door32_comm_handle = -1;
};

// Field widths.
inline constexpr std::size_t kTitleTextWidth = 26;
inline constexpr std::size_t kStatusNameWidth = 23;
inline constexpr std::size_t kMinutesLeftTextWidth = 6;

// Cuts a text to its field, as assigning a longer text does.
inline std::string Cut(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

void DoorInfoDefaults(DoorInfo& info);
std::string LongToText(std::int32_t value);

// The number a text holds once every space is removed: an optional "+" or "-", then
// decimal digits or "$" and hexadecimal digits, fitting in 32 signed bits. nullopt for
// anything else (an empty text included).
std::optional<std::int32_t> ParseLong(std::string_view text);
// ParseLong, with 0 for a text that holds no number.
std::int32_t TextToLong(std::string_view text);

}  // namespace zb
