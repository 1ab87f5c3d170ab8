// The caller's terminal: an 80x25 ANSI terminal emulator (libvterm) fed the door's CP437
// byte stream, so tests can read what the caller would see.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace zb::e2e {

// A cell's colours in the PC palette (foreground 0-15, background 0-7).
struct PcColours {
  int fg = 7;
  int bg = 0;
  bool operator==(const PcColours&) const = default;
};

struct CursorPos {
  int column = 1;  // 1-80
  int row = 1;     // 1-25
  bool operator==(const CursorPos&) const = default;
};

class CallerTerminal {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  CallerTerminal();
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // Bytes as they arrive from the door: CP437 glyphs from 80 hex up, escape sequences and
  // control bytes as they are. Like xterm, the terminal leaves the cursor where it was on
  // a clear-screen ESC [ 2 J.
  void FeedCp437(std::string_view bytes);
  // Text that is already UTF-8 (a terminal multiplexer's dump of a screen).
  void FeedUtf8(std::string_view text);
  // What the terminal itself answered since the last call (a cursor-position report for
  // ESC [ 6 n), as it would send it back down the line.
  std::string TakeReplies();

  // Row 1-25 as UTF-8, all 80 cells (an empty cell is a space).
  std::string Row(int row) const;
  // Row with the trailing blanks removed.
  std::string TrimmedRow(int row) const;
  // All 25 trimmed rows, each followed by a line feed.
  std::string Text() const;
  bool Shows(std::string_view utf8) const;
  // First row (1-25) that holds the text, 0 when none does.
  int RowOf(std::string_view utf8) const;
  // The column (1-80) where the text starts on that row, 0 when it is not there.
  int ColumnOf(int row, std::string_view utf8) const;

  char32_t Glyph(int column, int row) const;
  PcColours Colours(int column, int row) const;
  CursorPos Cursor() const;
  int Bells() const { return bells_; }

 private:
  static int OnBell(void* user);
  VTerm* vt_;
  VTermScreen* screen_;
  int bells_ = 0;
};

// The glyphs and colours of rows 1-24 as they look, to compare two screens cell by cell
// (a blank cell's foreground does not show, so it is not compared).
struct ScreenImage {
  std::u32string glyphs;
  std::basic_string<std::uint8_t> attributes;  // background * 16 + foreground
  bool operator==(const ScreenImage&) const = default;
};

// Rows 1-24; the cell of row 24, column 80 is left out when skip_last_cell is set.
ScreenImage ImageOf(const CallerTerminal& term, bool skip_last_cell);

// The first cell where two images differ, as "column,row: ...", or empty when they agree.
std::string FirstDifference(const ScreenImage& a, const ScreenImage& b);

}  // namespace zb::e2e
