// The chat loop. It runs inside a key wait's pass but runs no passes itself: no minute
// tick, watchdog, hot key or idle release while it lasts. Between bytes it blocks in
// poll() on the keyboard and the line, so an idle chat costs no processor time.
#include "door/chat.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/multitasker.hpp"
#include "door/port.hpp"
#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "platform/clock.hpp"
#include "platform/cp437.hpp"
#include "platform/line.hpp"
#include "platform/signals.hpp"

namespace zb {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kDel = 0x7F;
constexpr std::uint8_t kRemoteColor = 3;
constexpr std::uint8_t kLocalColor = 11;
constexpr std::uint8_t kSnapshot = 1;

void Echo(Door& door, std::uint8_t byte) {
  // Telnet clients and many terminals send DEL for the backspace key: it erases too.
  if (byte == kDel) byte = kBs;
  Fwrite(door, std::string(1, static_cast<char>(byte)));
  if (byte == kCr) Fwriteln(door);
  // Only the local screen needs the blank; the caller's terminal erases on the BS.
  if (byte == kBs) door.console.Write(" \b");
}

// Under plain lines each side's typing is gathered into a line, and the caller hears it
// whole once Enter ends it, after the name of who typed it: an echo byte by byte would
// make the caller's screen reader spell out the sysop's words and the erasing.
constexpr std::size_t kPlainChatLineLimit = 200;

class PlainChatLines {
 public:
  explicit PlainChatLines(Door& door) : door_(door) {}

  void Take(Text speaker, std::uint8_t byte) {
    std::string& line = speaker == Text::kPlainSysopSays ? sysop_ : caller_;
    if (byte == kCr) {
      Say(speaker, line);
    } else if (byte == kBs || byte == kDel) {
      if (!line.empty()) line.pop_back();
    } else if (byte >= 0x20) {
      line.push_back(static_cast<char>(byte));
      if (line.size() == kPlainChatLineLimit) Say(speaker, line);
    }
  }

  // What either side left unfinished when the chat ended.
  void SayTheRest() {
    Say(Text::kPlainSysopSays, sysop_);
    Say(Text::kPlainYouSay, caller_);
  }

 private:
  void Say(Text speaker, std::string& line) {
    if (line.empty()) return;
    FsayLine(door_, door_.texts.Say(speaker) + " " + line);
    line.clear();
  }

  Door& door_;
  std::string sysop_;
  std::string caller_;
};

void Heading(Door& door) {
  Fwriteln(door, door.texts.Say(Text::kChatHeading));
  Fwriteln(door, door.texts.Say(Text::kChatEscBack, {door.title_text}));
  Fwriteln(door, door.texts.Say(Text::kChatTimeLeft, {TimeLeftWording(door)}));
  const CallerMuted console_only(door, door.plain_lines);
  Fwriteln(door, std::string(60, '-'));
}

// Waits until either side may have typed; false when nobody is left who could end the
// chat. A hung-up line stays readable (end of file) and would wake every poll at once,
// so once its carrier is gone (or the BBS sent SIGHUP) only the keyboard is watched, and
// without a keyboard the chat ends; the next pass then reports the lost carrier. In local
// mode SIGHUP means the sysop's own terminal went away.
bool WaitForEitherSide(Door& door) {
  const bool remote = door.active_port != kLocalPort;
  if (!remote && HangupReceived()) return false;
  const bool line_alive = remote && door.line != nullptr && Fos_carrier(door) && !HangupReceived();
  const int keyboard_fd = door.console.Backend().InputFd();
  if (remote && !line_alive && keyboard_fd < 0) return false;
  const int line_fd = line_alive ? door.line->InputFd() : -1;
  // A live line is asked again when it must be (it cannot be polled, holds input back or
  // needs its carrier looked at); a signal ends the wait through the clock.
  int limit = BoundedByKeyboard(door, kChatWaitLimitMs);
  if (line_alive) limit = BoundedByLine(door, limit);
  FlushLine(door);
  door.console.Flush();
  const std::array<int, 2> fds = {keyboard_fd, line_fd};
  door.clock.WaitForInput(fds, limit);
  return true;
}

}  // namespace

void SysopChat(Door& door) {
  TakeSnapshot(door, kSnapshot);
  const int column = door.console.WhereX();
  const int row = door.console.WhereY();
  Fcolor(door, 7, 0);
  Fclrscr(door);
  Heading(door);

  PlainChatLines plain(door);
  std::uint8_t last = 0;
  while (last != kEsc) {
    bool handled = false;
    if (Fos_dataready(door)) {
      Fcolor(door, kRemoteColor, 0);
      last = Fos_readchar(door);
      {
        const CallerMuted console_only(door, door.plain_lines);
        Echo(door, last);
      }
      if (door.plain_lines) plain.Take(Text::kPlainYouSay, last);
      handled = true;
    }
    if (door.console.KeyPressed()) {
      Fcolor(door, kLocalColor, 0);
      last = door.console.ReadKey();
      {
        const CallerMuted console_only(door, door.plain_lines);
        Echo(door, last);
      }
      if (door.plain_lines) plain.Take(Text::kPlainSysopSays, last);
      handled = true;
    }
    StopIfTerminated();
    if (!handled && !WaitForEitherSide(door)) break;
  }

  Fcolor(door, 7, 0);
  Fclrscr(door);
  Fgotoxy(door, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
  Repaint(door, kSnapshot);
  if (door.plain_lines) {
    plain.SayTheRest();
    FsayLine(door, door.texts.Say(Text::kPlainChatOver));
  }
}

}  // namespace zb
