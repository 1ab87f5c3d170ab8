// What a caller's terminal type (the telnet TERMINAL-TYPE answer, as in TERM) says about
// its character set: the terminal emulators of today (xterm, screen, tmux, linux, the
// vt100 family, rxvt, alacritty, foot ...) speak UTF-8; BBS terminals (ansi, ansi-bbs,
// pcansi, syncterm, cp437) and any type not known here keep code page 437.
#pragma once

#include <string_view>

namespace zb {

// True for a type of the UTF-8 family. Case does not matter, and a variant after "-" or
// "." counts as its family ("xterm-256color", "screen.xterm-256color").
bool Utf8TerminalType(std::string_view type);

}  // namespace zb
