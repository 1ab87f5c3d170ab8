// PLACEHOLDER until the ncursesw display is built.
#include "platform/terminal_display.hpp"

namespace zb {

std::unique_ptr<ConsoleBackend> MakeTerminalBackend() { return nullptr; }

}  // namespace zb
