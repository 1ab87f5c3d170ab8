// The console backend on the sysop's terminal: ncursesw renders the video memory, and
// the keyboard is read by TerminalKeyboard (platform/terminal_keyboard.hpp).
//
// All 25 rows are shown at the terminal's top-left. A terminal smaller than 80x25 shows
// the part that fits (the top rows, the left columns); the rest is still kept in video
// memory and appears when the terminal grows. Bright foregrounds are colours 8-15 where
// the terminal has 16 colours, else bold. Byte 00 shows as a blank.
//
// Install the program's signal handlers before opening: curses installs its own for
// SIGINT and SIGTERM only where none is set.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>

#include "platform/console_backend.hpp"
#include "platform/ncurses_palette.hpp"
#include "platform/terminal_keyboard.hpp"

struct screen;

namespace zb {

class NcursesBackend final : public ConsoleBackend {
 public:
  // Null when the terminal cannot be opened (no terminfo entry for TERM) or cannot place
  // the cursor (TERM=dumb).
  static std::unique_ptr<NcursesBackend> Open();
  ~NcursesBackend() override;

  void Present(const VideoMemory& video, int cursor_column, int cursor_row) override;
  void PollKeys(std::deque<std::uint8_t>& keys, int timeout_ms) override;
  int InputFd() const override;
  int WaitLimitMs() const override;
  void Beep() override;
  // Ends curses and restores the terminal modes; where the display used the alternate
  // screen, prints the last screen on the normal one. Idempotent.
  void Close() override;

 private:
  NcursesBackend(screen* curses_screen, const termios& saved_modes, bool alternate_screen);
  void Draw(const VideoMemory& video, int cursor_column, int cursor_row);
  bool FollowResize();

  screen* screen_;
  termios saved_modes_;
  bool alternate_screen_;
  ColourDepth depth_;
  bool closed_ = false;
  std::optional<VideoMemory> shown_;  // what the terminal shows now
  VideoMemory last_{};                // the last frame given, for a redraw after a resize
  int cursor_column_ = 1, cursor_row_ = 1;
  bool presented_ = false;
  bool cursor_visible_ = true;
  int lines_ = 0, columns_ = 0;
  TerminalKeyboard keyboard_;
};

}  // namespace zb
