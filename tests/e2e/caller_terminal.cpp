// The caller's terminal over libvterm.
#include "tests/e2e/caller_terminal.hpp"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/cp437.hpp"

namespace zb::e2e {
namespace {

// ANSI colour index (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white)
// to the PC palette.
constexpr std::array<int, 8> kAnsiToPc{0, 4, 2, 6, 1, 5, 3, 7};

// The code point's size selects one to four bytes, each continuation byte carrying six bits:
// U+00E4 becomes C3 A4, and U+2588 becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The two palettes order their colours differently, and indexes 8 to 15 are the bright half: 1
// becomes 4, and 9 becomes 12. Direct RGB colours and indexes from 16 up give the fallback.
int PcIndex(const VTermColor& colour, int fallback) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
  const int idx = colour.indexed.idx;
  if (idx < 8) return kAnsiToPc[static_cast<std::size_t>(idx)];
  if (idx < 16) return kAnsiToPc[static_cast<std::size_t>(idx - 8)] + 8;
  return fallback;
}

}  // namespace

CallerTerminal::CallerTerminal() : vt_(vterm_new(kRows, kColumns)), screen_(nullptr) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table instead of copying it, so the table has to outlive
  // the terminal; hence static.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.bell = &CallerTerminal::OnBell;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // The screen layer must be reset before its first use, and the 1 asks for a hard reset.
  vterm_screen_reset(screen_, 1);
}

CallerTerminal::~CallerTerminal() { vterm_free(vt_); }

// A plain C callback has no object, so the constructor passes this as the user pointer. Returning
// 1 reports the bell as handled.
int CallerTerminal::OnBell(void* user) {
  ++static_cast<CallerTerminal*>(user)->bells_;
  return 1;
}

void CallerTerminal::FeedCp437(std::string_view chunk) {
  std::string utf8;
  utf8.reserve(chunk.size() * 2);
  for (const char c : chunk) {
    const auto b = static_cast<std::uint8_t>(c);
    // Control bytes and escape sequences lie below 0x80 and pass unchanged; only the upper half
    // needs the table.
    if (b < 0x80) {
      utf8 += c;
    } else {
      AppendUtf8(utf8, Cp437ToUnicode(b));
    }
  }
  FeedUtf8(utf8);
}

void CallerTerminal::FeedUtf8(std::string_view text) {
  vterm_input_write(vt_, text.data(), text.size());
  vterm_screen_flush_damage(screen_);
}

std::string CallerTerminal::TakeReplies() {
  std::string replies(vterm_output_get_buffer_current(vt_), '\0');
  // Reading empties libvterm's output buffer, so each reply is handed out once. The string is cut
  // to the number of bytes actually read.
  replies.resize(vterm_output_read(vt_, replies.data(), replies.size()));
  return replies;
}

char32_t CallerTerminal::Glyph(int column, int row) const {
  // Callers count from 1 with the column first, while libvterm counts from 0 with the row first:
  // column 1, row 1 is VTermPos{0, 0}.
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  // A cell never written holds 0 and reads as a space, so erased areas compare equal to printed
  // blanks.
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

PcColours CallerTerminal::Colours(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  PcColours c;
  c.fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : PcIndex(cell.fg, 7);
  // Bold is shown as the bright half of the palette: red, 4, becomes 12. A colour that is already
  // bright is left alone.
  if (cell.attrs.bold && c.fg < 8) c.fg += 8;
  // Bright backgrounds fold onto the eight dark ones, so 12 becomes 4.
  c.bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : PcIndex(cell.bg, 0) % 8;
  // Swapping comes last, so a bold foreground keeps its brightness when it turns into the
  // background.
  if (cell.attrs.reverse) std::swap(c.fg, c.bg);
  return c;
}

CursorPos CallerTerminal::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.col + 1, pos.row + 1};
}

std::string CallerTerminal::Row(int row) const {
  std::string out;
  // The row is padded to full width, but its byte length can exceed kColumns because one glyph may
  // take several bytes.
  for (int col = 1; col <= kColumns; ++col) AppendUtf8(out, Glyph(col, row));
  return out;
}

std::string CallerTerminal::TrimmedRow(int row) const {
  std::string out = Row(row);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string CallerTerminal::Text() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) out += TrimmedRow(row) + "\n";
  return out;
}

bool CallerTerminal::Shows(std::string_view utf8) const { return RowOf(utf8) != 0; }

// Returns the topmost matching row, counted from 1, which leaves 0 free to mean "not found";
// Shows() relies on that.
int CallerTerminal::RowOf(std::string_view utf8) const {
  for (int row = 1; row <= kRows; ++row) {
    if (Row(row).find(utf8) != std::string::npos) return row;
  }
  return 0;
}

int CallerTerminal::ColumnOf(int row, std::string_view utf8) const {
  const std::string text = Row(row);
  const std::size_t at = text.find(utf8);
  if (at == std::string::npos) return 0;
  int column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    // Continuation bytes are skipped, so the result counts glyphs: in "äiti OK" the text "OK"
    // starts at byte 6 but only five glyphs precede it, giving column 6.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

ScreenImage ImageOf(const CallerTerminal& term, bool skip_last_cell) {
  ScreenImage image;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= CallerTerminal::kColumns; ++col) {
      if (skip_last_cell && row == 24 && col == CallerTerminal::kColumns) {
        // A fixed blank takes the skipped cell's place, so both strings keep one entry per cell
        // and positions still match.
        image.glyphs += U' ';
        image.attributes += std::uint8_t{0};
        continue;
      }
      const PcColours c = term.Colours(col, row);
      const char32_t glyph = term.Glyph(col, row);
      image.glyphs += glyph;
      // A blank shows only its background.
      image.attributes += static_cast<std::uint8_t>(c.bg * 16 + (glyph == U' ' ? 0 : c.fg));
    }
  }
  return image;
}

std::string FirstDifference(const ScreenImage& a, const ScreenImage& b) {
  const std::size_t n = std::min(a.glyphs.size(), b.glyphs.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a.glyphs[i] != b.glyphs[i] || a.attributes[i] != b.attributes[i]) {
      std::string ga, gb;
      AppendUtf8(ga, a.glyphs[i]);
      AppendUtf8(gb, b.glyphs[i]);
      // The index runs row by row over 80 columns: 85 is column 6, row 2.
      return "column " + std::to_string(i % 80 + 1) + ", row " + std::to_string(i / 80 + 1) + ": '" + ga +
             "' attribute " + std::to_string(a.attributes[i]) + " against '" + gb + "' attribute " +
             std::to_string(b.attributes[i]);
    }
  }
  // Reached only when the shared part is equal, so an empty result means the images match.
  return a.glyphs.size() == b.glyphs.size() ? "" : "sizes differ";
}

}  // namespace zb::e2e
