// Output to both sides: the console, then the caller.
#include "door/terminal_io.hpp"

#include <string>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/port.hpp"
#include "platform/cp437.hpp"

namespace zb {
namespace {

// Output runs in step on two sides: the writing calls draw on the local console first, then pass
// the same text through Fsend, which hands it to the port one byte at a time. Colour, cursor and
// clear requests reach the caller only as escape sequences, and door.emulation decides whether
// they go out; the start-up keeps it at 'N' until the ANSI question is answered. The current
// colours kept in Door let Fcolor drop repeats.
constexpr std::size_t kTextLimit = 255;

// A plain line ends at its last character: a braille display would show the spaces
// that pad it on the screen as empty cells.
std::string_view WithoutTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// ANSI digit of each PC colour 0-7.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

void Fsend(Door& door, std::string_view text) {
  if (door.active_port == 0 || door.caller_muted) return;
  for (const char c : text.substr(0, kTextLimit)) Fos_sendchar(door, static_cast<std::uint8_t>(c));
}

// CR LF counts toward the 255 bytes, so it goes out whole only after text of up to 253 bytes.
void Fsendln(Door& door, std::string_view text) {
  std::string line(text.substr(0, kTextLimit));
  line += "\r\n";
  Fsend(door, std::string_view(line).substr(0, kTextLimit));
}

void Fwrite(Door& door, std::string_view text) {
  text = text.substr(0, kTextLimit);
  door.console.Write(text);
  Fsend(door, text);
}

void Fwriteln(Door& door, std::string_view text) {
  text = text.substr(0, kTextLimit);
  door.console.WriteLn(text);
  if (door.plain_lines) {
    text = WithoutTrailingSpaces(text);
    // An empty line only spaces out a screen; a screen reader would say "blank".
    if (text.empty()) return;
  }
  Fsendln(door, text);
}

void Fprompt(Door& door, std::string_view text) {
  if (!door.plain_lines) {
    Fwrite(door, text);
    return;
  }
  text = text.substr(0, kTextLimit);
  door.console.Write(text);
  Fsendln(door, WithoutTrailingSpaces(text));
}

void FsayLine(Door& door, std::string_view text) {
  if (door.active_port == 0) return;
  for (const char c : text) Fos_sendchar(door, static_cast<std::uint8_t>(c));
  Fos_sendchar(door, '\r');
  Fos_sendchar(door, '\n');
}

CallerMuted::CallerMuted(Door& door, bool muted) : door_(door), was_(door.caller_muted) { door_.caller_muted = muted; }

CallerMuted::~CallerMuted() { door_.caller_muted = was_; }

void FwriteGlyphs(Door& door, std::string_view name) {
  name = name.substr(0, kTextLimit);
  door.console.WriteGlyphs(name);
  Fsend(door, ControlBytesAsQuestionMarks(name));
}

// A foreground above 15 or a background above 7 keeps the current one. Colours 12 on 1 send
// ESC[1;31;44m: 12 is bright, so 1 selects bold and 12 - 8 = 4 maps to digit 1, while background 1
// maps to digit 4.
void Fcolor(Door& door, std::uint8_t foreground, std::uint8_t background) {
  if (foreground > 15) foreground = door.current_foreground;
  if (background > 7) background = door.current_background;
  if (foreground == door.current_foreground && background == door.current_background) return;
  door.current_foreground = foreground;
  door.current_background = background;
  if (foreground < 16) door.console.TextColor(foreground);
  if (background < 8) door.console.TextBackground(background);
  if (door.emulation == 'N') return;

  const bool fg_set = foreground != 255;
  const bool bg_set = background != 255;
  // The leading 0 clears bold left by an earlier bright colour.
  std::string seq = "\x1B[0;";
  if (!fg_set && bg_set) seq = "\x1B[";
  if (fg_set) {
    std::uint8_t fg = foreground;
    if (fg >= 8) {
      seq = "\x1B[1;";
      fg = static_cast<std::uint8_t>(fg - 8);
    }
    seq += '3';
    seq += kAnsiDigit[fg];
  }
  if (bg_set) {
    seq += ";4";
    seq += kAnsiDigit[background];
    seq += 'm';
  } else {
    seq += 'm';
  }
  Fsend(door, seq);
}

void Fclrscr(Door& door) {
  door.console.ClrScr();
  // ESC[2J alone leaves the cursor where it was on most terminals; ESC[H takes it home.
  if (door.emulation == 'A') Fsend(door, "\x1B[2J\x1B[H");
}

// ANSI wants the row first: column 10, row 5 goes out as ESC[5;10H.
void Fgotoxy(Door& door, std::uint8_t column, std::uint8_t row) {
  door.console.GotoXY(column, row);
  if (door.emulation == 'A') {
    Fsend(door, "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  }
}

}  // namespace zb
