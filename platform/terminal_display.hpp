// The sysop's terminal as the console display and keyboard (ncursesw).
#pragma once

#include <memory>
#include <string>

#include "platform/console_backend.hpp"

namespace zb {

// A backend on the terminal that is stdin/stdout, or null when there is none. ncursesw
// draws where the terminal type has a terminfo entry; where it has none (TERM=pc3, an
// unset TERM, no terminfo at all) plain ANSI sequences do (platform/ansi_display.hpp). A
// terminal that says it cannot place the cursor (TERM=dumb) gets none. Sets the
// character type locale to UTF-8 (C.UTF-8 when the environment's is not). A terminal
// smaller than 80x25 shows the top-left part that fits.
std::unique_ptr<ConsoleBackend> MakeTerminalBackend();

// The same; when there is none, `why_none` says why, for the sysop.
std::unique_ptr<ConsoleBackend> MakeTerminalBackend(std::string& why_none);

}  // namespace zb
