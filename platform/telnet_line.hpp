// The caller's own telnet connection, handed over as a socket descriptor: output FF goes
// out doubled, input passes the telnet filter. At open the door offers to echo and to
// suppress go-ahead, which puts the caller's client into character mode; a client that
// is already there ignores the repeat.
#pragma once

#include <string>

#include "platform/fd_line.hpp"
#include "platform/telnet_filter.hpp"

namespace zb {

class TelnetLine final : public FdLine {
 public:
  explicit TelnetLine(int fd);
  void SendChar(std::uint8_t byte) override;

 protected:
  void Opened() override;
  void Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) override;

 private:
  TelnetFilter filter_;
};

}  // namespace zb
