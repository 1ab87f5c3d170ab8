// The caller's character set as the line settles it: the sysop's note of a UTF-8 line,
// and the repaint of the caller's screen when an answer that came late has switched the
// line, so that the one screen written in the wrong code is drawn again in the right one.
#pragma once

namespace zb {

struct Door;

// Notes for the sysop that the caller's line speaks UTF-8 (with the terminal type), when
// it does.
void NoteCharset(Door& door);

// When the line switched its character set since the last look: the note, and the
// caller's screen repainted (under ANSI as Ctrl-R does, else its lines written again).
void RepaintIfCharsetSwitched(Door& door);

}  // namespace zb
