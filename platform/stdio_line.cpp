// stdio line: the descriptor line on 0 and 1 with the BBS's SIGHUP as a hang-up.
#include "platform/stdio_line.hpp"

#include <unistd.h>

#include "platform/signals.hpp"

namespace zb {

StdioLine::StdioLine() : FdLine(STDIN_FILENO, STDOUT_FILENO, "stdio") {}

bool StdioLine::CarrierSignal() { return !HangupReceived(); }

}  // namespace zb
