// The local console: the PC text screen as 80x25 cells of video memory (the single truth
// of the sysop's screen), the text window, cursor and current attribute, the keyboard
// queue and Delay. A backend renders the cells and delivers the keys.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "platform/console_backend.hpp"

namespace zb {

class Clock;

class Console {
 public:
  Console(ConsoleBackend& backend, Clock& clock);

  // Text window in whole-screen coordinates, 1-based and inclusive.
  void Window(int x1, int y1, int x2, int y2);
  void ClrScr();
  void GotoXY(int column, int row);  // relative to the window; outside it: ignored
  int WhereX() const { return cursor_x_; }
  int WhereY() const { return cursor_y_; }
  void TextColor(int color);       // foreground 0-15, background kept
  void TextBackground(int color);  // background 0-7, foreground kept
  void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  std::uint8_t Attribute() const { return attribute_; }

  void Write(std::string_view cp437);
  void WriteLn(std::string_view cp437 = {});
  // Every byte as a cell showing its glyph, control bytes too (they move nothing).
  void WriteGlyphs(std::string_view cp437);

  bool KeyPressed();
  std::uint8_t ReadKey();
  // The next waiting key's code without taking it; only valid after KeyPressed() is true.
  std::uint8_t PeekKey() const { return keys_.front(); }

  void Delay(int ms);

  // Direct access to the cells (status line, snapshots). Writing marks the screen changed.
  const VideoMemory& Video() const { return video_; }
  VideoMemory& MutableVideo() {
    dirty_ = true;
    return video_;
  }
  void PutCell(int column, int row, std::uint8_t ch, std::uint8_t attribute);
  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttributeAt(int column, int row) const;

  // Shows what changed on the display. Runs before every key wait and every Delay.
  void Flush();

  // Runs before every wait (Delay, a blocking ReadKey): the door flushes the caller's line.
  void SetBeforeWait(std::function<void()> before_wait) { before_wait_ = std::move(before_wait); }

  ConsoleBackend& Backend() { return backend_; }
  Clock& GetClock() { return clock_; }

 private:
  void PutChar(std::uint8_t ch);
  void PutGlyph(std::uint8_t ch);
  void NewLine();
  void ScrollUp();
  void TakeKeys(int timeout_ms);
  void CheckBreak();
  int WindowWidth() const { return x2_ - x1_ + 1; }
  int WindowHeight() const { return y2_ - y1_ + 1; }

  ConsoleBackend& backend_;
  Clock& clock_;
  VideoMemory video_{};
  int x1_ = 1, y1_ = 1, x2_ = kScreenColumns, y2_ = kScreenRows;
  int cursor_x_ = 1, cursor_y_ = 1;
  std::uint8_t attribute_ = 0x07;
  std::deque<std::uint8_t> keys_;
  bool dirty_ = true;
  int shown_column_ = 0, shown_row_ = 0;
  std::function<void()> before_wait_;
};

}  // namespace zb
