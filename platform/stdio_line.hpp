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

}  // namespace zb
