// The sysop's terminal as the console display and keyboard (ncursesw).
#pragma once

#include <memory>

#include "platform/console_backend.hpp"

namespace zb {

// A backend on the controlling terminal (stdin/stdout), or null when there is none or it
// cannot be opened. Sets the character type locale to UTF-8 (C.UTF-8 when the
// environment's is not). A terminal smaller than 80x25 shows the top-left part that fits
// (platform/ncurses_display.hpp).
std::unique_ptr<ConsoleBackend> MakeTerminalBackend();

}  // namespace zb
