// The console's screen as plain text, for a stdout that is no terminal (a pipe, a file).
#pragma once

#include <string>

namespace zb {

class Console;

// Rows 1-25 as UTF-8 lines (every byte as its CP437 glyph, so no control byte passes),
// trailing blanks of each row and trailing empty rows left out, each line ended by LF.
std::string ScreenText(const Console& console);

}  // namespace zb
