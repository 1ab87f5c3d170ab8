// The caller's line on a serial device (/dev/ttyS0 for COM1, or a device the sysop
// names). Opened without becoming the controlling terminal, in raw mode, with speed,
// parity and flow control left as the BBS set them. Carrier is the modem's DCD; a device
// without modem lines (a pty) has carrier while its other side is open.
//
// A drop of DCD reaches the descriptor only when the port hangs up on it (CLOCAL off);
// with CLOCAL set nothing wakes a wait, so a waiting door asks DCD once a second.
#pragma once

#include <string>

#include "platform/fd_line.hpp"

namespace zb {

class SerialLine final : public FdLine {
 public:
  explicit SerialLine(std::string device);
  int CarrierCheckMs() const override { return has_modem_lines_ ? kDcdCheckMs : -1; }

  static constexpr int kDcdCheckMs = 1000;

 protected:
  bool Connect(std::string& cause) override;
  bool CarrierSignal() override;

 private:
  std::string device_;
  bool has_modem_lines_ = false;
};

// The device of COM port n (1-254): /dev/ttyS(n-1).
std::string ComPortDevice(int com_port);

}  // namespace zb
