// The console backend for a terminal that curses cannot drive: a terminal type with no
// terminfo entry (Synchronet sets TERM=pc3, which Debian does not know) or no terminfo at
// all. The video memory goes out as plain ANSI sequences that every ANSI terminal knows
// (cursor position, erase, SGR colours with bold for the bright foregrounds), only the
// cells that changed; the keyboard is read by TerminalKeyboard. Glyphs are UTF-8 for
// the terminal types of the UTF-8 family and code page 437 bytes for every other
// (platform/terminal_type.hpp); control bytes show as blanks on a code page 437 terminal,
// which would act on them. The terminal's last cell is never written, so that a terminal
// that wraps at once cannot scroll the screen.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>

#include "platform/console_backend.hpp"
#include "platform/terminal_keyboard.hpp"

namespace zb {

class AnsiBackend final : public ConsoleBackend {
 public:
  enum class Glyphs { kCp437, kUtf8 };

  // Null when stdin is not a terminal whose modes can be set.
  static std::unique_ptr<AnsiBackend> Open(Glyphs glyphs);
  ~AnsiBackend() override;

  void Present(const VideoMemory& video, int cursor_column, int cursor_row) override;
  void PollKeys(std::deque<std::uint8_t>& keys, int timeout_ms) override;
  int InputFd() const override;
  int WaitLimitMs() const override;
  void Beep() override;
  // Resets the colours, puts the cursor below the last text and restores the terminal
  // modes. Idempotent.
  void Close() override;

 private:
  AnsiBackend(const termios& saved_modes, Glyphs glyphs);
  bool FollowSize();
  void Draw();

  termios saved_modes_;
  Glyphs glyphs_;
  bool closed_ = false;
  int rows_ = kScreenRows, columns_ = kScreenColumns;
  std::optional<VideoMemory> shown_;  // what the terminal shows now
  VideoMemory last_{};
  int cursor_column_ = 1, cursor_row_ = 1;
  bool presented_ = false;
  TerminalKeyboard keyboard_;
};

}  // namespace zb
