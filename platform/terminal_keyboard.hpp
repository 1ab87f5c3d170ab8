// The sysop's keyboard on the terminal that is stdin: raw bytes read with poll + read (so
// a signal ends a wait), decoded into PC key codes by KeyDecoder with its escape timeout.
// Both console displays on a terminal (ncursesw and plain ANSI) read keys through it.
//
// Terminal modes while it reads: no echo, no line editing, CR stays CR, no XON/XOFF;
// Ctrl-C still raises SIGINT (the console turns it into Ctrl-Break), while the suspend
// and quit characters are switched off so Ctrl-Z and Ctrl-\ arrive as keys instead of
// stopping the program with the terminal left raw.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <deque>

#include "platform/key_decoder.hpp"

namespace zb {

// Puts stdin into the keyboard modes above, starting from the modes it had.
void SetKeyboardModes(const termios& saved);

class TerminalKeyboard {
 public:
  // Appends waiting keys; waits up to timeout_ms for the first (0: do not wait).
  void Poll(std::deque<std::uint8_t>& keys, int timeout_ms);
  // stdin, or -1 once the terminal has hung up.
  int InputFd() const;
  // How long a wait on InputFd() may last while a key is half read, or -1.
  int WaitLimitMs() const;

 private:
  bool input_closed_ = false;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point last_byte_{};
};

}  // namespace zb
