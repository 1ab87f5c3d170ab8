// The caller's line as a TCP connection the door makes itself to HOST:PORT, for a BBS
// that listens on a loopback port for its door. Raw bytes.
#pragma once

#include <string>

#include "platform/fd_line.hpp"

namespace zb {

class TcpLine final : public FdLine {
 public:
  TcpLine(std::string host, std::string port);

 protected:
  bool Connect(std::string& cause) override;

 private:
  std::string host_;
  std::string port_;
};

}  // namespace zb
