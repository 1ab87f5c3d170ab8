// Choosing the caller's line from the command line and the drop file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zb {

class Line;

// Where the active COM port leads, as the start-up found it.
struct LineRequest {
  std::uint8_t com_port = 0;  // 1-254
  std::string port_switch;    // the value of /P ("stdio", "fd:N", "telnet:N", "tcp:HOST:PORT", a device), or empty
  int door32_comm_type = -1;  // from DOOR32.SYS, -1 when there was none
  int door32_comm_handle = -1;
};

// The line backend for the request, not yet opened; null with a cause for the sysop
// when the request names nothing usable.
std::unique_ptr<Line> MakeCallerLine(const LineRequest& request, std::string& cause);

// True when the caller's line will be stdin/stdout, so the sysop display must stay
// headless and nothing but line output may reach stdout.
bool CallerLineOnStdio(const std::vector<std::string>& args);

}  // namespace zb
