// Choosing the caller's line from the command line and the drop file: one decision that
// the start-up (to open the line) and the program (to know whether the caller is on
// stdin/stdout before the sysop display is chosen) both take.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rlogin_line.hpp"

namespace zb {

class Line;

// Where the active COM port leads, as the start-up found it.
struct LineRequest {
  std::uint8_t com_port = 0;  // the active port: 1-254 remote, 0 or 255 local
  bool port_switch_present = false;
  std::string port_switch;    // the value of /P ("stdio", "fd:N", "telnet:N", "rlogin:N", "tcp:HOST:PORT", a device)
  int door32_comm_type = -1;  // from DOOR32.SYS (1 serial, 2 telnet/socket), -1 when there was none
  int door32_comm_handle = -1;
  // For an rlogin line: the door's decision on the start-up.
  RloginAdmission admit;
};

// What the system says of a descriptor handed over by a DOOR32.SYS.
enum class DescriptorKind { kNotOpen, kSocket, kTerminal, kPipe, kOther };
using DescriptorProbe = std::function<DescriptorKind(int fd)>;

// Notes which descriptors the process was started with. Called first thing, before the
// program opens any of its own, so that a drop file naming a descriptor the BBS did not
// hand over cannot lead the door to one of its own pipes or files.
void RecordInheritedDescriptors();

// The real probe: fcntl, fstat and isatty on the descriptor. Once the inherited
// descriptors are recorded, one that was not among them is not open.
DescriptorKind ProbeDescriptor(int fd);

enum class LineBackend { kLocal, kRefused, kStdio, kFd, kTelnet, kRlogin, kTcp, kSerial };

struct LinePlan {
  LineBackend backend = LineBackend::kLocal;
  int fd = -1;          // kFd, kTelnet, kRlogin
  std::string host;     // kTcp
  std::string service;  // kTcp
  std::string device;   // kSerial
  std::string cause;    // kRefused: why, for the sysop
  bool socket = false;  // kFd: the descriptor a DOOR32.SYS handed over is a socket

  // True when the caller's bytes come and go on stdin/stdout, so the sysop display must
  // stay headless and nothing but line output may reach stdout.
  bool OnStdio() const;
};

// The one line decision: /P first, then the descriptor a DOOR32.SYS names, then the
// serial device of the COM port. Pure apart from `probe`.
LinePlan PlanCallerLine(const LineRequest& request, const DescriptorProbe& probe);

// The backend's name: local, none (refused), stdio, fd, telnet, rlogin, tcp, serial.
std::string_view LineBackendName(LineBackend backend);

// The plan's line as the visit log names it: its backend's name, but socket for a
// descriptor that is one.
std::string_view LineKindName(const LinePlan& plan);

// True when /P names an rlogin connection: the door server's visit, whose facts come
// from the rlogin start-up and the boards file, not from switches or a drop file.
bool NamesRloginLine(std::string_view port_switch);

// The backend for a plan that names a line, not yet opened; null for a local or refused
// plan. An rlogin line lets in the start-ups `admit` admits (none without it).
std::unique_ptr<Line> MakeCallerLine(const LinePlan& plan, RloginAdmission admit = {});

}  // namespace zb
