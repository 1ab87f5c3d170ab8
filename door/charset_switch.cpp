// The sysop's note of the caller's character set and the repaint after a late switch.
#include "door/charset_switch.hpp"

#include <string>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/terminal_io.hpp"
#include "door/watchdogs.hpp"
#include "platform/cp437.hpp"
#include "platform/line.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

// Without ANSI there is no cursor to place: the rows written so far go out again after a
// line end, the last one (where the cursor stands) without one.
void RewriteRows(Door& door) {
  std::string text = "\r\n";
  const int last = door.console.WhereY();
  for (int row = 1; row <= last; ++row) {
    std::string cells;
    for (int column = 1; column <= 80; ++column) cells.push_back(static_cast<char>(door.console.CharAt(column, row)));
    if (row < last) {
      cells.erase(cells.find_last_not_of(' ') + 1);
      text += cells + "\r\n";
    } else {
      text += cells.substr(0, static_cast<std::size_t>(door.console.WhereX() - 1));
    }
  }
  Fsend(door, text);
}

}  // namespace

void NoteCharset(Door& door) {
  if (door.line == nullptr || !door.line->Utf8()) return;
  std::string note = SysopLine("the caller's line speaks UTF-8");
  const std::string type = door.line->TerminalType();
  if (!type.empty()) note += " (terminal type " + PrintableAsciiOrQuestionMarks(type) + ")";
  door.sysop_notes.push_back(note);
}

void RepaintIfCharsetSwitched(Door& door) {
  if (door.line == nullptr || !door.line->TakeCharsetSwitch()) return;
  if (door.line->Utf8()) {
    NoteCharset(door);
  } else {
    door.sysop_notes.push_back(SysopLine("the caller's line went back to code page 437"));
  }
  // Plain lines already sent stay as they are; the next ones come in the new set.
  if (door.plain_lines) return;
  if (door.emulation == 'A') {
    RemoteRepaint(door);
  } else {
    RewriteRows(door);
  }
}

}  // namespace zb
