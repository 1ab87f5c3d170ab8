// The game's settings file zorbeln.cfg (DOS text, read only; a line ends at CR, CR LF or
// a lone LF, since Linux editors save LF-only lines):
//   line 1  free text          line 4  file name of the ANSI bulletin
//   line 2  daily allowance    line 5  free text
//   line 3  free text          line 6  file name of the plain bulletin
//   line 7  free text          line 8  file name of the text catalogue (a PO file);
//                                      empty or missing: the built-in Finnish
// The daily allowance is read as a number is read from DOS text: the first token after
// line 1, with every byte up to 20 hex before it skipped, so it may stand on a later line.
// Line 10 chooses the field of the drop file that names a player: "alias" (or "handle",
// any letter case) keys players by the alias/handle field of every drop file; anything
// else, or no line 10, by the name field (DOOR.SYS line 10, DOOR32.SYS line 6,
// DORINFOx.DEF lines 7 and 8), as registers kept so far do. Line 9 is free text.
// Line 12 names the HTML best-players page, rewritten with the bulletins (empty or
// missing: no page), and line 14 the BBS name the page shows; lines 11 and 13 are free
// text. Lines after line 14 are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zb {

// Found in any letter case.
inline constexpr const char* kSettingsFileName = "ZORBELN.CFG";
// The settings are fourteen short lines at most: no more of the file than this is ever read.
inline constexpr std::size_t kSettingsMostBytes = 65536;

struct Settings {
  // The low 8 bits of the allowance, 0 when no token follows line 1; nullopt when the
  // token is not a whole decimal number (optionally signed).
  std::optional<std::uint8_t> daily_allowance;
  std::string allowance_token;  // the token as it stands, for the stop's message
  std::string ansi_bulletin;    // CP437, line 4; empty: the bulletin goes to the local console
  std::string plain_bulletin;   // CP437, line 6; the same
  std::string catalogue;        // CP437, line 8; empty: the built-in Finnish
  std::string player_names;     // CP437, line 10 as it stands
  bool alias_names = false;     // line 10 says alias or handle
  std::string html_page;        // CP437, line 12; empty: no page
  std::string page_bbs_name;    // CP437, line 14: the BBS name on the page
};

// True when a line 10 text asks for players by their alias.
bool AliasNamesSetting(std::string_view line);

Settings ParseSettings(std::string_view text);

// Reads the settings file afresh; a missing or unreadable file stops the program with
// its I/O error.
Settings ReadSettings();

// The same, or nullopt when the file cannot be read.
std::optional<Settings> TryReadSettings();

// The daily allowance; a token that is not a number stops with I/O error 106.
std::uint8_t DailyAllowanceOrStop(const Settings& settings);

}  // namespace zb
