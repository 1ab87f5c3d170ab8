// The last screen as text for the terminal's normal screen. A terminal that gives the
// display an alternate screen takes that screen away when the display ends; the program's
// last words (usage screen, farewell, error line) are then printed again, as UTF-8 text
// with their colours, where the sysop's shell continues.
#pragma once

#include <string>

#include "platform/console_backend.hpp"
#include "platform/ncurses_palette.hpp"

namespace zb {

// The program's rows 1-24 down to the last one with text, then the status line (row 25)
// when it holds any, as lines ending in LF, each ending with the colours reset. The blank
// rows between the last text and the status line are left out, so that on a terminal of
// 25 rows the first row is still in sight with the shell's next line below the status
// line. Blank cells at a row's end (spaces or 00 on black) are left out, and a row is cut
// to `columns` cells (0: no cut) so that a narrow terminal does not wrap it onto a second
// line. Light grey on black is the terminal's own colours.
std::string FinalScreenText(const VideoMemory& video, ColourDepth depth, int columns = 0);

// The SGR sequence that sets a cell attribute's colours (from the reset state): the
// bright foregrounds as 90-97 with 16 colours, as bold with 8, bold and reverse video
// without colours. Light grey on black is the plain reset.
std::string AnsiColours(std::uint8_t attribute, ColourDepth depth);

// The number of rows down to the last one that is not blank (0 for a blank screen): where
// the cursor goes on a terminal that keeps the display's screen.
int UsedRows(const VideoMemory& video);

}  // namespace zb
