// The PC text-mode colours on a curses terminal: 16 foregrounds and 8 backgrounds as
// colour pairs. A terminal with 16 colours gets the bright foregrounds as colours 8-15;
// one with 8 gets them as bold; one without colours gets bold and reverse video.
#pragma once

#include <cstdint>

namespace zb {

enum class ColourDepth { kNone, kEight, kSixteen };

// Reads what the terminal offers and sets up the pairs (after newterm).
ColourDepth SetUpPalette();

// The curses colour pair and extra attributes (A_BOLD, A_REVERSE) for a cell attribute.
struct CellLook {
  short pair = 0;
  unsigned long attributes = 0;
};
CellLook LookOf(std::uint8_t attribute, ColourDepth depth);

}  // namespace zb
