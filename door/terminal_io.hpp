// The door terminal operations: every output goes to the local console first and then,
// byte for byte, to the caller; colour, cursor and clear requests also go out as ANSI
// sequences under emulation 'A'. Key input merges the local keyboard and the caller's
// bytes, and every turn of a key wait (a pass) also watches the visit.
#pragma once

#include <cstdint>
#include <string_view>

namespace zb {

struct Door;

void Fsend(Door& door, std::string_view text);
void Fsendln(Door& door, std::string_view text);
void Fwrite(Door& door, std::string_view text);
void Fwriteln(Door& door, std::string_view text = {});
// Text as the cells of a screen: the local console shows each byte as its glyph, the
// caller gets each control byte (00-1F, 7F) as '?'. For a name that came from outside
// (the BBS, the register) and for the repaint of a screen that shows one.
void FwriteGlyphs(Door& door, std::string_view name);
void Fcolor(Door& door, std::uint8_t foreground, std::uint8_t background);
void Fclrscr(Door& door);
void Fgotoxy(Door& door, std::uint8_t column, std::uint8_t row);

// A prompt before a key wait: as Fwrite, and under plain lines the caller's line ends
// there, since a screen reader speaks a line once it is complete.
void Fprompt(Door& door, std::string_view text);
// A line for the caller alone, whole however long (CP437), then CR LF; the console does
// not show it. What plain lines say in place of a screen the console draws.
void FsayLine(Door& door, std::string_view text);

// While one stands with `muted` set, output reaches the console only: the screens that
// plain lines replace for the caller. With `muted` clear it lifts an outer one: a key
// wait's pass speaks for the door layer (its chat, warnings and stops reach the caller).
class CallerMuted {
 public:
  CallerMuted(Door& door, bool muted);
  ~CallerMuted();
  CallerMuted(const CallerMuted&) = delete;
  CallerMuted& operator=(const CallerMuted&) = delete;

 private:
  Door& door_;
  bool was_;
};

bool Fkeypressed(Door& door);
std::uint8_t Freadkey(Door& door);

}  // namespace zb
