// The sysop's terminal as the console display and keyboard (ncursesw).
#pragma once

#include <memory>

#include "door/console_backend.hpp"

namespace zb {

// A backend on the controlling terminal (stdin/stdout), or null when there is none.
std::unique_ptr<ConsoleBackend> MakeTerminalBackend();

}  // namespace zb
