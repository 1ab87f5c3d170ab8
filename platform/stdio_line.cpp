// stdio line: the descriptor line on 0 and 1 with the BBS's SIGHUP as a hang-up.
#include "platform/stdio_line.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/signals.hpp"

namespace zb {

StdioLine::StdioLine() : FdLine(STDIN_FILENO, STDOUT_FILENO, "stdio") {}

bool StdioLine::CarrierSignal() { return !HangupReceived(); }

bool StderrReachesCaller(int line_fd, int err_fd) {
  if (::isatty(err_fd)) return true;
  struct stat line {};
  struct stat err {};
  if (::fstat(line_fd, &line) != 0 || ::fstat(err_fd, &err) != 0) return false;
  return line.st_dev == err.st_dev && line.st_ino == err.st_ino;
}

}  // namespace zb
