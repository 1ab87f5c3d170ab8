// The sysop's terminal as console display and keyboard.
#include "platform/ncurses_display.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/cp437.hpp"
#include "platform/ncurses_damage.hpp"
#include "platform/ncurses_final_screen.hpp"
#include "platform/terminfo_entry.hpp"

namespace zb {
namespace {

const char* Capability(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  return cap != nullptr && cap != reinterpret_cast<char*>(-1) && *cap != 0 ? cap : nullptr;
}

bool HasAlternateScreen() { return Capability("smcup") != nullptr && Capability("rmcup") != nullptr; }

void WriteAllTo(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that has gone away: nothing more to show
    done += static_cast<std::size_t>(n);
  }
}

cchar_t CellGlyph(std::uint8_t ch, std::uint8_t attribute, ColourDepth depth) {
  const CellLook look = LookOf(attribute, depth);
  const wchar_t text[2] = {ch == 0 ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(ch)), L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, static_cast<attr_t>(look.attributes), look.pair, nullptr);
  return cell;
}

}  // namespace

std::unique_ptr<NcursesBackend> NcursesBackend::Open() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return nullptr;
  // A type without a terminfo entry is looked up on its own first: newterm would fail on
  // it too, but keeps a screen record it never frees.
  if (!HasTerminfoEntry()) return nullptr;
  SCREEN* curses_screen = newterm(nullptr, stdout, stdin);
  if (curses_screen == nullptr) return nullptr;
  if (Capability("cup") == nullptr) {
    // A terminal that cannot place the cursor (TERM=dumb) would show a jumble.
    endwin();
    delscreen(curses_screen);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return nullptr;
  }
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // The keyboard is read here, not by curses; curses must not stop a frame to look at it.
  typeahead(-1);
  SetKeyboardModes(saved);
  def_prog_mode();
  return std::unique_ptr<NcursesBackend>(new NcursesBackend(curses_screen, saved, HasAlternateScreen()));
}

NcursesBackend::NcursesBackend(screen* curses_screen, const termios& saved_modes, bool alternate_screen)
    : screen_(curses_screen), saved_modes_(saved_modes), alternate_screen_(alternate_screen) {
  depth_ = SetUpPalette();
  lines_ = LINES;
  columns_ = COLS;
}

NcursesBackend::~NcursesBackend() { Close(); }

bool NcursesBackend::FollowResize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  if (LINES == lines_ && COLS == columns_) return false;
  lines_ = LINES;
  columns_ = COLS;
  shown_.reset();
  erase();
  return true;
}

void NcursesBackend::Draw(const VideoMemory& video, int cursor_column, int cursor_row) {
  const int rows = std::min(lines_, kScreenRows);
  const int columns = std::min(columns_, kScreenColumns);
  std::vector<cchar_t> cells;
  for (const CellRun& run : ChangedRuns(shown_ ? &*shown_ : nullptr, video, rows, columns)) {
    cells.clear();
    for (int column = run.first; column <= run.last; ++column) {
      const std::size_t at = static_cast<std::size_t>((run.row - 1) * kScreenColumns + (column - 1)) * 2;
      cells.push_back(CellGlyph(video[at], video[at + 1], depth_));
    }
    // Placing a run does not move the cursor, so the terminal's last cell is safe too.
    mvwadd_wchnstr(stdscr, run.row - 1, run.first - 1, cells.data(), static_cast<int>(cells.size()));
  }
  shown_ = video;
  // A cursor outside a small terminal is hidden rather than shown at a wrong place.
  const bool cursor_fits = cursor_row >= 1 && cursor_column >= 1 && cursor_row <= rows && cursor_column <= columns;
  if (cursor_fits != cursor_visible_) {
    curs_set(cursor_fits ? 1 : 0);
    cursor_visible_ = cursor_fits;
  }
  if (cursor_fits) move(cursor_row - 1, cursor_column - 1);
  refresh();
}

void NcursesBackend::Present(const VideoMemory& video, int cursor_column, int cursor_row) {
  if (closed_) return;
  last_ = video;
  cursor_column_ = cursor_column;
  cursor_row_ = cursor_row;
  presented_ = true;
  FollowResize();
  Draw(video, cursor_column, cursor_row);
}

int NcursesBackend::WaitLimitMs() const { return closed_ ? -1 : keyboard_.WaitLimitMs(); }

void NcursesBackend::PollKeys(std::deque<std::uint8_t>& keys, int timeout_ms) {
  if (closed_) {
    if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);  // a wait stays a wait
    return;
  }
  if (FollowResize() && presented_) Draw(last_, cursor_column_, cursor_row_);
  keyboard_.Poll(keys, timeout_ms);
}

int NcursesBackend::InputFd() const { return closed_ ? -1 : keyboard_.InputFd(); }

void NcursesBackend::Beep() {
  if (!closed_) beep();
}

void NcursesBackend::Close() {
  if (closed_) return;
  closed_ = true;
  endwin();
  std::fflush(stdout);
  // endwin leaves the cursor on the terminal's last line; where the screen stays, the
  // shell should go on right below the program's last text instead.
  std::string after;
  if (!alternate_screen_ && shown_) {
    if (const char* address = Capability("cup")) {
      const int row = std::min(UsedRows(*shown_), std::max(lines_ - 1, 0));
      if (const char* move_there = tiparm(address, row, 0)) after = move_there;
    }
  }
  delscreen(screen_);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
  if (alternate_screen_ && shown_) after = FinalScreenText(*shown_, depth_, columns_);
  WriteAllTo(STDOUT_FILENO, after);
}

}  // namespace zb
