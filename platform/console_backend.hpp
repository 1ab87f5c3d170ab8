// What the local console needs of the sysop's terminal: a display that shows the video
// memory and a keyboard that delivers PC key codes. One backend renders with ncursesw;
// the headless one has neither display nor keyboard; tests script the keys.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace zb {

// 80x25 cells of (character, attribute), row 25 at offset 3840.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
using VideoMemory = std::array<std::uint8_t, kScreenColumns * kScreenRows * 2>;

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Shows the video memory with the cursor at (column, row) of the whole screen, 1-based.
  virtual void Present(const VideoMemory& video, int cursor_column, int cursor_row) = 0;

  // Appends waiting keys as PC key codes (an ordinary key is its CP437 byte, an extended
  // key is 0 followed by its scan code). Waits up to timeout_ms for the first key
  // (0: do not wait; a signal ends the wait early).
  virtual void PollKeys(std::deque<std::uint8_t>& keys, int timeout_ms) = 0;

  // A descriptor that becomes readable when a key may be waiting, or -1.
  virtual int InputFd() const { return -1; }

  // How long a wait on InputFd() may last before PollKeys must run again, or -1 for no
  // limit: a keyboard that holds the start of a key (a lone ESC) finishes it only there.
  virtual int WaitLimitMs() const { return -1; }

  virtual void Beep() {}

  // Ends the display, leaving the last screen readable on the terminal's normal screen.
  virtual void Close() {}

  // Why no sysop can play on this console (it has no keyboard); empty when one can.
  virtual std::string MissingKeyboard() const { return {}; }
};

// No display, no keyboard.
class HeadlessBackend final : public ConsoleBackend {
 public:
  explicit HeadlessBackend(std::string why = "there is no terminal") : why_(std::move(why)) {}
  void Present(const VideoMemory&, int, int) override {}
  void PollKeys(std::deque<std::uint8_t>&, int) override {}
  std::string MissingKeyboard() const override { return why_; }

 private:
  std::string why_;
};

}  // namespace zb
