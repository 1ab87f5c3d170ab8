// PC colours as curses colour pairs.
#include "platform/ncurses_palette.hpp"

#include <array>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace zb {
namespace {

constexpr std::array<short, 8> kCursesOfPc = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Light grey on black, the PC's normal text, is pair 0 (the terminal's own colours); the
// xor keeps every other combination on its own pair.
short PairOf(int foreground, int background, ColourDepth depth) {
  const int index = depth == ColourDepth::kSixteen ? background * 16 + foreground : background * 8 + (foreground & 7);
  return static_cast<short>(index ^ 7);
}

// Curses numbers the eight base colours differently from the PC.
int CursesColour(int pc_colour) {
  const int base = kCursesOfPc[static_cast<std::size_t>(pc_colour & 7)];
  return pc_colour >= 8 ? base + 8 : base;
}

}  // namespace

ColourDepth SetUpPalette() {
  if (!has_colors() || start_color() == ERR) return ColourDepth::kNone;
  ColourDepth depth = ColourDepth::kNone;
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    depth = ColourDepth::kSixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth = ColourDepth::kEight;
  } else {
    return ColourDepth::kNone;
  }
  const int foregrounds = depth == ColourDepth::kSixteen ? 16 : 8;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const short pair = PairOf(foreground, background, depth);
      if (pair == 0) continue;
      init_pair(pair, static_cast<short>(CursesColour(foreground)), static_cast<short>(CursesColour(background)));
    }
  }
  return depth;
}

CellLook LookOf(std::uint8_t attribute, ColourDepth depth) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;  // the top bit is not used
  CellLook look;
  if (depth == ColourDepth::kNone) {
    if (foreground >= 8) look.attributes |= A_BOLD;
    if (background != 0) look.attributes |= A_REVERSE;
    return look;
  }
  look.pair = PairOf(foreground, background, depth);
  if (depth == ColourDepth::kEight && foreground >= 8) look.attributes |= A_BOLD;
  return look;
}

}  // namespace zb
