// The colours the best-players and the league bulletins share: the ANSI file's sequences
// and the HTML page's classes for the same lines.
#pragma once

#include <string>
#include <string_view>

namespace zb {

// The select-graphic-rendition sequence ESC [ `code` m.
std::string Sgr(std::string_view code);

// The first line of an ANSI bulletin: the screen cleared and the cursor homed, as the
// door's own screens are (the BBS may have left the cursor anywhere), then `title` in
// light blue.
std::string AnsiTitleLine(std::string_view cp437_title);

// The dotted rule in red.
std::string AnsiRuleLine(std::string_view cp437_rule);

// The line of an empty list, in light red.
std::string AnsiNoHeroesLine(std::string_view cp437_text);

// A list entry: `name_part` (indent or rank, name and fill) and `number`; the first entry
// grey with a bold white number, the others green with a light green one.
std::string AnsiEntryLine(bool first, std::string_view cp437_name_part, std::string_view number);
std::string HtmlEntryLine(bool first, std::string_view utf8_name_part, std::string_view number);

}  // namespace zb
