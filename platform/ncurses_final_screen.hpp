// The last screen as text for the terminal's normal screen. A terminal that gives the
// display an alternate screen takes that screen away when the display ends; the program's
// last words (usage screen, farewell, error line) are then printed again, as UTF-8 text
// with their colours, where the sysop's shell continues.
#pragma once

#include <string>

#include "platform/console_backend.hpp"
#include "platform/ncurses_palette.hpp"

namespace zb {

// Rows 1-25 as lines ending in LF, each ending with the colours reset. Blank cells at a
// row's end and blank rows at the bottom (spaces or 00 on black) are left out, so the
// cursor ends right below the last text. Light grey on black is the terminal's own colours.
std::string FinalScreenText(const VideoMemory& video, ColourDepth depth);

// The number of rows down to the last one that is not blank (0 for a blank screen): where
// the cursor goes on a terminal that keeps the display's screen.
int UsedRows(const VideoMemory& video);

}  // namespace zb
