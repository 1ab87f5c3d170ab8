// The video memory as UTF-8 lines with SGR colour sequences.
#include "platform/ncurses_final_screen.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/cp437.hpp"

namespace zb {
namespace {

// Turns the video memory's pairs of character and attribute bytes into text for a terminal.
// Trailing blanks decide which rows and cells are written; along a row the current attribute is
// carried from cell to cell, so that a colour sequence goes out only where the look changes.
constexpr std::uint8_t kPlainAttribute = 0x07;

// SGR colour numbers follow the ANSI order, which is not the PC's.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint8_t CellChar(const VideoMemory& video, int row, int column) {
  return video[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1)) * 2];
}

std::uint8_t CellAttribute(const VideoMemory& video, int row, int column) {
  // The top bit is masked off, so that 87 hex compares equal to the plain 07 and causes no colour
  // change.
  return static_cast<std::uint8_t>(video[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1)) * 2 + 1] &
                                   0x7F);
}

bool IsBlank(const VideoMemory& video, int row, int column) {
  const std::uint8_t ch = CellChar(video, row, column);
  return (ch == ' ' || ch == 0) && (CellAttribute(video, row, column) & 0x70) == 0;
}

void AppendParameter(std::string& sgr, int value) {
  sgr += ';';
  sgr += std::to_string(value);
}

int RowEnd(const VideoMemory& video, int row) {
  int end = kScreenColumns;
  while (end > 0 && IsBlank(video, row, end)) --end;
  return end;
}

}  // namespace

std::string AnsiColours(std::uint8_t attribute, ColourDepth depth) {
  if (attribute == kPlainAttribute) return "\x1b[0m";
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  // The leading 0 resets first, so bold or reverse from the cell before cannot linger. Attribute
  // 1E hex gives "0;93;44" with 16 colours and "0;1;33;44" with 8.
  std::string sgr = "\x1b[0";
  switch (depth) {
    case ColourDepth::kSixteen:
      AppendParameter(sgr, (foreground >= 8 ? 90 : 30) + kAnsiOfPc[foreground & 7]);
      AppendParameter(sgr, 40 + kAnsiOfPc[background]);
      break;
    case ColourDepth::kEight:
      if (foreground >= 8) AppendParameter(sgr, 1);
      AppendParameter(sgr, 30 + kAnsiOfPc[foreground & 7]);
      AppendParameter(sgr, 40 + kAnsiOfPc[background]);
      break;
    case ColourDepth::kNone:
      if (foreground >= 8) AppendParameter(sgr, 1);
      if (background != 0) AppendParameter(sgr, 7);
      break;
  }
  sgr += 'm';
  return sgr;
}

// The status line counts here: text in rows 1-3 and in row 25 gives 25, not 3.
int UsedRows(const VideoMemory& video) {
  int rows = kScreenRows;
  while (rows > 0 && RowEnd(video, rows) == 0) --rows;
  return rows;
}

std::string FinalScreenText(const VideoMemory& video, ColourDepth depth, int columns) {
  // The search starts above the status line, which would otherwise keep all the blank rows before
  // it.
  int last_program_row = kScreenRows - 1;
  while (last_program_row > 0 && RowEnd(video, last_program_row) == 0) --last_program_row;
  std::vector<int> rows;
  for (int row = 1; row <= last_program_row; ++row) rows.push_back(row);
  if (RowEnd(video, kScreenRows) > 0) rows.push_back(kScreenRows);
  const int width = columns > 0 ? std::min(columns, kScreenColumns) : kScreenColumns;

  std::string text;
  for (const int row : rows) {
    // Each row starts from plain, which holds because the row before was reset ahead of its LF.
    std::uint8_t current = kPlainAttribute;
    // A blank row between texts has end 0 and becomes a bare LF, which keeps the spacing.
    const int end = std::min(RowEnd(video, row), width);
    for (int column = 1; column <= end; ++column) {
      const std::uint8_t ch = CellChar(video, row, column);
      std::uint8_t attribute = CellAttribute(video, row, column);
      // A blank shows only its background: no colour change just for its foreground.
      if ((ch == ' ' || ch == 0) && (attribute & 0x70) == (current & 0x70)) attribute = current;
      if (attribute != current) {
        text += AnsiColours(attribute, depth);
        current = attribute;
      }
      text += ch == 0 ? std::string(" ") : Utf8Glyphs(std::string(1, static_cast<char>(ch)));
    }
    if (current != kPlainAttribute) text += "\x1b[0m";
    text += '\n';
  }
  return text;
}

}  // namespace zb
