// The caller's line on stdin and stdout, for a BBS that runs the door on a pty or pipes.
// A terminal goes into raw mode for the visit and back at every exit; SIGHUP, end of
// input or EIO mean the caller is gone.
#pragma once

#include "platform/fd_line.hpp"

namespace zb {

class StdioLine final : public FdLine {
 public:
  StdioLine();

 protected:
  bool CarrierSignal() override;
};

// True when `err_fd` leads to the caller on `line_fd`: a terminal (the caller's pty is
// often stderr too), or the very connection (inetd and systemd's Accept=yes hand one
// socket over as 0, 1 and 2). Sysop lines must not go there.
bool StderrReachesCaller(int line_fd = 0, int err_fd = 2);

}  // namespace zb
