// The caller's line on a serial device (/dev/ttyS0 for COM1, or a device the sysop
// names). Opened without becoming the controlling terminal, in raw mode, with speed,
// parity and flow control left as the BBS set them. Carrier is the modem's DCD; a device
// without modem lines (a pty) has carrier while its other side is open.
#pragma once

#include <string>

#include "platform/fd_line.hpp"

namespace zb {

class SerialLine final : public FdLine {
 public:
  explicit SerialLine(std::string device);

 protected:
  bool Connect(std::string& cause) override;
  bool CarrierSignal() override;

 private:
  std::string device_;
};

// The device of COM port n (1-254): /dev/ttyS(n-1).
std::string ComPortDevice(int com_port);

}  // namespace zb
