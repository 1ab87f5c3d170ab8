// Local console services over the in-memory video memory.
#include "door/console.hpp"

#include <algorithm>

#include "platform/clock.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"

namespace zb {
namespace {

// Writing only changes cells of an in-memory screen; the backend gets those cells when Flush runs,
// before a clear, a key wait or a Delay. The cursor counts within the text window while cells
// count over the whole screen, so drawing adds the window's corner. Keys come the other way,
// polled into a queue that KeyPressed and ReadKey serve. Writes, key reads and Delay all pass
// through CheckBreak, where a termination or Ctrl-C ends the program.
constexpr std::uint8_t kCtrlC = 3;

// A cell is two bytes, character then attribute: column 3 of row 2 starts at 160 + 4 = 164. The
// arguments are not checked here.
std::size_t CellOffset(int column, int row) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns * 2 + (column - 1) * 2);
}

}  // namespace

Console::Console(ConsoleBackend& backend, Clock& clock) : backend_(backend), clock_(clock) {
  for (std::size_t i = 0; i < video_.size(); i += 2) {
    video_[i] = ' ';
    video_[i + 1] = 0x07;
  }
}

void Console::Window(int x1, int y1, int x2, int y2) {
  // A window that does not fit is ignored whole; PutChar relies on this to stay inside the video
  // memory.
  if (x1 < 1 || y1 < 1 || x2 > kScreenColumns || y2 > kScreenRows || x1 > x2 || y1 > y2) return;
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  cursor_x_ = 1;
  cursor_y_ = 1;
}

void Console::ClrScr() {
  // What stood on the screen is shown before it goes, as the text screen would have shown
  // it: the visit's opening messages are cleared without a wait in between.
  Flush();
  for (int row = y1_; row <= y2_; ++row) {
    for (int column = x1_; column <= x2_; ++column) PutCell(column, row, ' ', attribute_);
  }
  cursor_x_ = 1;
  cursor_y_ = 1;
}

void Console::GotoXY(int column, int row) {
  if (column < 1 || row < 1 || column > WindowWidth() || row > WindowHeight()) return;
  cursor_x_ = column;
  cursor_y_ = row;
}

void Console::TextColor(int color) { attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF0) | (color & 0x0F)); }

void Console::TextBackground(int color) {
  // 0x8F keeps the foreground and bit 7: background 1 over 0x07 gives 0x17.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((color & 0x07) << 4));
}

void Console::PutCell(int column, int row, std::uint8_t ch, std::uint8_t attribute) {
  const std::size_t at = CellOffset(column, row);
  video_[at] = ch;
  video_[at + 1] = attribute;
  dirty_ = true;
}

std::uint8_t Console::CharAt(int column, int row) const { return video_[CellOffset(column, row)]; }

std::uint8_t Console::AttributeAt(int column, int row) const { return video_[CellOffset(column, row) + 1]; }

void Console::ScrollUp() {
  // Top to bottom, so that each row is copied up before it is overwritten itself.
  for (int row = y1_; row < y2_; ++row) {
    std::copy_n(video_.begin() + static_cast<std::ptrdiff_t>(CellOffset(x1_, row + 1)), WindowWidth() * 2,
                video_.begin() + static_cast<std::ptrdiff_t>(CellOffset(x1_, row)));
  }
  for (int column = x1_; column <= x2_; ++column) PutCell(column, y2_, ' ', attribute_);
  dirty_ = true;
}

void Console::NewLine() {
  if (cursor_y_ < WindowHeight()) {
    ++cursor_y_;
  } else {
    ScrollUp();
  }
}

void Console::PutChar(std::uint8_t ch) {
  switch (ch) {
    case 7:
      backend_.Beep();
      return;
    case 8:
      // Backspace only moves the cursor, and not past the window's left edge; erasing takes a
      // blank written over the cell.
      if (cursor_x_ > 1) --cursor_x_;
      return;
    case 10:
      NewLine();
      return;
    case 13:
      cursor_x_ = 1;
      return;
    default:
      break;
  }
  PutGlyph(ch);
}

void Console::PutGlyph(std::uint8_t ch) {
  PutCell(x1_ + cursor_x_ - 1, y1_ + cursor_y_ - 1, ch, attribute_);
  // The wrap comes at once, not with the next glyph: filling the window's bottom right cell
  // scrolls it.
  if (++cursor_x_ > WindowWidth()) {
    cursor_x_ = 1;
    NewLine();
  }
}

void Console::CheckBreak() {
  StopIfTerminated();
  if (InterruptRequested()) {
    ClearInterrupt();
    keys_.clear();
    // PutChar, since Write would enter this check again.
    for (const char c : std::string_view("^C\r\n")) PutChar(static_cast<std::uint8_t>(c));
    Flush();
    StopProgram(kExitCtrlBreak,
                SysopLine("stopped by Ctrl-Break (Ctrl-C) on the sysop's keyboard; the games played so far are saved."),
                StopCause::kSysopBreak);
  }
}

void Console::Write(std::string_view cp437) {
  CheckBreak();
  for (const char c : cp437) PutChar(static_cast<std::uint8_t>(c));
}

void Console::WriteGlyphs(std::string_view cp437) {
  CheckBreak();
  for (const char c : cp437) PutGlyph(static_cast<std::uint8_t>(c));
}

void Console::WriteLn(std::string_view cp437) {
  Write(cp437);
  PutChar('\r');
  PutChar('\n');
}

void Console::TakeKeys(int timeout_ms) {
  const std::size_t before = keys_.size();
  backend_.PollKeys(keys_, timeout_ms);
  // Ctrl-C on the local keyboard is the Ctrl-Break of the old console.
  for (std::size_t i = before; i < keys_.size(); ++i) {
    // An extended key is a 0 and then a code, so 0, 3 stays in the queue while a 3 after any other
    // key is Ctrl-C.
    const bool second_half = i > 0 && keys_[i - 1] == 0;
    if (keys_[i] == kCtrlC && !second_half) {
      keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i), keys_.end());
      RaiseInterrupt();
      break;
    }
  }
  CheckBreak();
}

bool Console::KeyPressed() {
  if (keys_.empty())
    TakeKeys(0);
  else
    CheckBreak();
  return !keys_.empty();
}

std::uint8_t Console::ReadKey() {
  // Waiting in slices of 100 ms lets TakeKeys notice a termination even when no key comes.
  while (keys_.empty()) {
    Flush();
    if (before_wait_) before_wait_();
    TakeKeys(100);
  }
  CheckBreak();
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void Console::Delay(int ms) {
  CheckBreak();
  Flush();
  if (before_wait_) before_wait_();
  clock_.SleepMs(ms);
  CheckBreak();
}

void Console::Flush() {
  const int column = x1_ + cursor_x_ - 1;
  const int row = y1_ + cursor_y_ - 1;
  // A cursor move alone is also presented, though no cell changed.
  if (!dirty_ && column == shown_column_ && row == shown_row_) return;
  dirty_ = false;
  shown_column_ = column;
  shown_row_ = row;
  backend_.Present(video_, column, row);
}

}  // namespace zb
