// Whether the terminal type in TERM has a terminfo entry, asked without opening curses
// (term.h's capability macros stay out of every other file).
#pragma once

namespace zb {

// True when TERM names a type the terminfo database describes.
bool HasTerminfoEntry();

}  // namespace zb
