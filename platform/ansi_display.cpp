// The sysop's terminal drawn with plain ANSI sequences.
#include "platform/ansi_display.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/cp437.hpp"
#include "platform/ncurses_damage.hpp"
#include "platform/ncurses_final_screen.hpp"

namespace zb {
namespace {

// Each pass continues where the last write() stopped, since a terminal may take only part of the
// text; a call broken off by a signal is tried again.
void WriteAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that has gone away: nothing more to show
    done += static_cast<std::size_t>(n);
  }
}

std::string CursorTo(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// Each branch adds one character cell, so the columns Draw() counts stay in step with the
// terminal's cursor. Zero is caught first because the glyph table maps it to U+0000, which would
// send a NUL instead of a blank.
void AppendGlyph(std::string& out, std::uint8_t ch, AnsiBackend::Glyphs glyphs) {
  if (ch == 0) {
    out += ' ';
  } else if (glyphs == AnsiBackend::Glyphs::kUtf8) {
    out += Utf8Glyphs(std::string(1, static_cast<char>(ch)));
  } else {
    out += (ch < 0x20 || ch == 0x7F) ? ' ' : static_cast<char>(ch);
  }
}

}  // namespace

std::unique_ptr<AnsiBackend> AnsiBackend::Open(Glyphs glyphs) {
  termios saved{};
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved) != 0) return nullptr;
  SetKeyboardModes(saved);
  // The constructor is private, so std::make_unique could not call it. The modes passed on are the
  // ones Close() puts back.
  return std::unique_ptr<AnsiBackend>(new AnsiBackend(saved, glyphs));
}

AnsiBackend::AnsiBackend(const termios& saved_modes, Glyphs glyphs) : saved_modes_(saved_modes), glyphs_(glyphs) {
  FollowSize();
}

AnsiBackend::~AnsiBackend() { Close(); }

// True only when the size changed. Dropping shown_ then makes the next Draw() clear the terminal
// and paint it whole, as nothing is known of its contents after a resize. A terminal that reports
// no size, or a zero one, counts as 80x25.
bool AnsiBackend::FollowSize() {
  winsize size{};
  int rows = kScreenRows, columns = kScreenColumns;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  if (rows == rows_ && columns == columns_) return false;
  rows_ = rows;
  columns_ = columns;
  shown_.reset();
  return true;
}

void AnsiBackend::Draw() {
  const int rows = std::min(rows_, kScreenRows);
  const int columns = std::min(columns_, kScreenColumns);
  std::string out;
  if (!shown_) out += "\x1b[0m\x1b[2J";
  // No masked attribute equals -1, so the first cell written in each call always sends its
  // colours.
  int current = -1;
  for (const CellRun& run : ChangedRuns(shown_ ? &*shown_ : nullptr, last_, rows, columns)) {
    int last = run.last;
    // On an 80x25 terminal a run up to column 80 of row 25 ends at 79 instead, and a run of that
    // cell alone becomes empty and is skipped below. On a larger terminal the condition never
    // holds and the cell is drawn.
    if (run.row == rows_ && last == columns_) --last;
    if (last < run.first) continue;
    out += CursorTo(run.row, run.first);
    for (int column = run.first; column <= last; ++column) {
      // Two bytes a cell, character first: row 25, column 1 gives (24 * 80 + 0) * 2 = 3840.
      const std::size_t at = static_cast<std::size_t>((run.row - 1) * kScreenColumns + (column - 1)) * 2;
      // The top bit is masked off, so 9F is drawn as 1F.
      const int attribute = last_[at + 1] & 0x7F;
      if (attribute != current) {
        out += AnsiColours(static_cast<std::uint8_t>(attribute), ColourDepth::kEight);
        current = attribute;
      }
      AppendGlyph(out, last_[at], glyphs_);
    }
  }
  // This also records cells cut off by a small terminal; they appear once it grows, because
  // FollowSize() then empties shown_.
  shown_ = last_;
  if (cursor_row_ >= 1 && cursor_column_ >= 1 && cursor_row_ <= rows && cursor_column_ <= columns) {
    out += CursorTo(cursor_row_, cursor_column_);
  }
  WriteAll(out);
}

void AnsiBackend::Present(const VideoMemory& video, int cursor_column, int cursor_row) {
  if (closed_) return;
  last_ = video;
  cursor_column_ = cursor_column;
  cursor_row_ = cursor_row;
  presented_ = true;
  FollowSize();
  Draw();
}

void AnsiBackend::PollKeys(std::deque<std::uint8_t>& keys, int timeout_ms) {
  if (closed_) {
    if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);  // a wait stays a wait
    return;
  }
  // A resize between two Present() calls is repainted from the kept copy; before the first one
  // there is nothing to paint.
  if (FollowSize() && presented_) Draw();
  keyboard_.Poll(keys, timeout_ms);
}

int AnsiBackend::InputFd() const { return closed_ ? -1 : keyboard_.InputFd(); }

int AnsiBackend::WaitLimitMs() const { return closed_ ? -1 : keyboard_.WaitLimitMs(); }

void AnsiBackend::Beep() {
  if (!closed_) WriteAll("\a");
}

void AnsiBackend::Close() {
  if (closed_) return;
  // Set before the output, so the destructor's call after an explicit Close() does nothing.
  closed_ = true;
  std::string out = "\x1b[0m";
  // The row is held within the terminal: 25 used rows on a 25-row terminal give row 25, not 26.
  if (presented_) out += CursorTo(std::min(UsedRows(last_) + 1, std::max(rows_, 1)), 1);
  WriteAll(out);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
}

}  // namespace zb
