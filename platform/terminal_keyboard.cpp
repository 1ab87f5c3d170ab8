// Reading and decoding the sysop's keys from the terminal on stdin.
#include "platform/terminal_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace zb {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

}  // namespace

void SetKeyboardModes(const termios& saved) {
  termios modes = saved;
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

int TerminalKeyboard::WaitLimitMs() const {
  if (!decoder_.Pending()) return -1;
  // What is left of the escape timeout since the last byte, so a lone ESC is finished
  // when its time has run and not a whole timeout after the pass that saw it.
  const auto left = std::chrono::ceil<milliseconds>(last_byte_ + milliseconds(kEscapeTimeoutMs) - steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, kEscapeTimeoutMs));
}

int TerminalKeyboard::InputFd() const { return input_closed_ ? -1 : STDIN_FILENO; }

void TerminalKeyboard::Poll(std::deque<std::uint8_t>& keys, int timeout_ms) {
  const auto start = steady_clock::now();
  const std::size_t before = keys.size();
  timeout_ms = std::max(timeout_ms, 0);
  for (;;) {
    const auto now = steady_clock::now();
    const auto escape_due = last_byte_ + milliseconds(kEscapeTimeoutMs);
    if (decoder_.Pending() && now >= escape_due) decoder_.Timeout(keys);
    const bool have_keys = keys.size() > before;
    const auto waited = std::chrono::duration_cast<milliseconds>(now - start).count();
    int wait = have_keys ? 0 : static_cast<int>(std::max<long long>(0, timeout_ms - waited));
    bool waiting_for_escape = false;
    if (decoder_.Pending() && !have_keys) {
      const auto left = std::chrono::ceil<milliseconds>(escape_due - now).count();
      if (left <= wait) {
        wait = static_cast<int>(std::max<long long>(left, 1));
        waiting_for_escape = true;
      }
    }
    if (input_closed_) {
      if (wait > 0) ::poll(nullptr, 0, wait);
      return;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, wait);
    if (ready < 0) {
      if (errno != EINTR) input_closed_ = true;
      return;  // a signal: the console looks at it
    }
    if (ready == 0) {
      if (waiting_for_escape) continue;
      return;
    }
    char bytes[256];
    const ssize_t n = (input.revents & POLLIN) != 0 ? ::read(STDIN_FILENO, bytes, sizeof bytes) : 0;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      // The terminal hung up: no more keys, and no endless wake-ups either.
      input_closed_ = true;
      decoder_.Timeout(keys);
      return;
    }
    last_byte_ = steady_clock::now();
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), keys);
  }
}

}  // namespace zb
