// Choosing the caller's line: one decision from /P, the DOOR32.SYS comm type and handle
// (trusted over the comm type) and the COM port, pinning the backend and whether the
// caller is on stdin/stdout together; then the backend each plan makes.
#include "door/line_setup.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/fd_line.hpp"
#include "platform/line.hpp"
#include "platform/rlogin_line.hpp"
#include "platform/serial_line.hpp"
#include "platform/stdio_line.hpp"
#include "platform/tcp_line.hpp"
#include "platform/telnet_line.hpp"

namespace zb {
namespace {

// Descriptors as a BBS might hand them over; any other is not open.
constexpr int kSocket = 5, kTerminal = 6, kPipe = 7, kFile = 8, kClosed = 9;

DescriptorKind FakeProbe(int fd) {
  static const std::map<int, DescriptorKind> kinds{{kSocket, DescriptorKind::kSocket},
                                                   {kTerminal, DescriptorKind::kTerminal},
                                                   {kPipe, DescriptorKind::kPipe},
                                                   {kFile, DescriptorKind::kOther},
                                                   {0, DescriptorKind::kTerminal}};
  const auto it = kinds.find(fd);
  return it == kinds.end() ? DescriptorKind::kNotOpen : it->second;
}

// The plan in one text: backend, its target, and "stdio" when the caller is on stdin/stdout.
std::string Shown(const LinePlan& plan) {
  std::string out = plan.backend == LineBackend::kRefused ? "refused" : std::string(LineBackendName(plan.backend));
  const auto add = [&out](const std::string& part) {
    out += ' ';
    out += part;
  };
  if (plan.backend == LineBackend::kFd || plan.backend == LineBackend::kTelnet || plan.backend == LineBackend::kRlogin)
    add(std::to_string(plan.fd));
  if (plan.backend == LineBackend::kTcp) add(plan.host + " " + plan.service);
  if (plan.backend == LineBackend::kSerial) add(plan.device);
  if (plan.backend == LineBackend::kRefused) out += ": " + plan.cause;
  if (plan.OnStdio()) out += " [on stdio]";
  return out;
}

struct Case {
  int com_port;
  const char* port_switch;  // nullptr: no /P
  int comm_type, handle;
  const char* plan;
};

LineRequest RequestOf(const Case& c) {
  LineRequest request;
  request.com_port = static_cast<std::uint8_t>(c.com_port);
  request.port_switch_present = c.port_switch != nullptr;
  request.port_switch = c.port_switch != nullptr ? c.port_switch : "";
  request.door32_comm_type = c.comm_type;
  request.door32_comm_handle = c.handle;
  return request;
}

TEST(PlanCallerLine, BackendAndStdioAnswerTogether) {
  // clang-format off
  const std::vector<Case> cases = {
      // Every /P form, over a DOOR32.SYS or not: /P decides.
      {1, "stdio", -1, -1, "stdio [on stdio]"},
      {1, "fd:0", -1, -1, "stdio [on stdio]"},
      {1, "fd:00", -1, -1, "stdio [on stdio]"},
      {1, "fd:5", -1, -1, "fd 5"},
      {1, "telnet:0", -1, -1, "telnet 0 [on stdio]"},
      {1, "telnet:5", -1, -1, "telnet 5"},
      {1, "rlogin:0", -1, -1, "rlogin 0 [on stdio]"},
      {1, "rlogin:3", -1, -1, "rlogin 3"},
      {1, "rlogin:", -1, -1, "refused: /P rlogin:: the descriptor must be a number"},
      {1, "tcp:127.0.0.1:2323", -1, -1, "tcp 127.0.0.1 2323"},
      {1, "tcp:[::1]:2323", -1, -1, "tcp ::1 2323"},
      {2, "/dev/ttyUSB0", -1, -1, "serial /dev/ttyUSB0"},
      {1, "stdio", 2, kSocket, "stdio [on stdio]"},
      {1, "telnet:0", 2, kSocket, "telnet 0 [on stdio]"},
      {1, "fd:5", 2, 0, "fd 5"},
      {1, "", -1, -1, "refused: /P names no line: give stdio, fd:N, telnet:N, rlogin:N, tcp:HOST:PORT or a device path"},
      {1, "fd:", -1, -1, "refused: /P fd:: the descriptor must be a number"},
      {1, "fd:x", -1, -1, "refused: /P fd:x: the descriptor must be a number"},
      {1, "fd:-3", -1, -1, "refused: /P fd:-3: the descriptor must be a number"},
      {1, "telnet:", -1, -1, "refused: /P telnet:: the descriptor must be a number"},
      {1, "tcp:localhost", -1, -1, "refused: /P tcp:localhost: expected tcp:HOST:PORT"},
      {1, "tcp:127.0.0.1:70000", -1, -1, "refused: /P tcp:127.0.0.1:70000: expected tcp:HOST:PORT"},
      {1, "tcp::23", -1, -1, "refused: /P tcp::23: expected tcp:HOST:PORT"},
      // A local port has no line, whatever /P or the file says.
      {0, "stdio", -1, -1, "local"},
      {255, "telnet:0", 2, 0, "local"},
      {255, nullptr, 2, kSocket, "local"},
      // DOOR32.SYS comm type 2 (telnet) and 1 (serial) over every kind of handle.
      {1, nullptr, 2, kSocket, "fd 5"},
      {1, nullptr, 2, kTerminal, "fd 6"},
      {1, nullptr, 2, kPipe, "fd 7"},
      {1, nullptr, 2, 0, "stdio [on stdio]"},
      {1, nullptr, 2, -1, "stdio [on stdio]"},
      {1, nullptr, 2, kClosed, "stdio [on stdio]"},
      {1, nullptr, 2, kFile, "refused: DOOR32.SYS: descriptor 8 is neither a socket, a terminal nor a pipe"},
      {2, nullptr, 1, kSocket, "fd 5"},
      {2, nullptr, 1, kTerminal, "fd 6"},
      {2, nullptr, 1, kPipe, "fd 7"},
      {2, nullptr, 1, 0, "stdio [on stdio]"},
      {2, nullptr, 1, -1, "serial /dev/ttyS1"},
      {2, nullptr, 1, kClosed, "serial /dev/ttyS1"},
      {2, nullptr, 1, kFile, "refused: DOOR32.SYS: descriptor 8 is neither a socket, a terminal nor a pipe"},
      // No DOOR32.SYS (or comm type 0, a local session the start-up passes as none): the COM device.
      {1, nullptr, -1, -1, "serial /dev/ttyS0"},
      {1, nullptr, 0, kSocket, "serial /dev/ttyS0"},
      {3, nullptr, -1, 0, "serial /dev/ttyS2"},
      {254, nullptr, -1, -1, "serial /dev/ttyS253"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.com_port) + " /P" + (c.port_switch ? c.port_switch : "(none)") +
                             " type " + std::to_string(c.comm_type) + " handle " + std::to_string(c.handle);
    EXPECT_EQ(Shown(PlanCallerLine(RequestOf(c), FakeProbe)), c.plan) << what;
  }
}

// What the visit log records is the name of the plan taken, so /Pfd:0 is logged as the
// stdio line it opens, and a DOOR32.SYS socket as a socket.
TEST(LineKindName, NamesThePlanTaken) {
  // clang-format off
  const std::vector<Case> cases = {
      {255, nullptr, -1, -1, "local"},
      {1, "stdio", -1, -1, "stdio"},
      {1, "fd:0", -1, -1, "stdio"},
      {1, "fd:5", 2, kSocket, "fd"},
      {1, "telnet:0", -1, -1, "telnet"},
      {1, "rlogin:0", -1, -1, "rlogin"},
      {1, "tcp:localhost:2323", -1, -1, "tcp"},
      {1, nullptr, 2, kSocket, "socket"},
      {1, nullptr, 2, kPipe, "fd"},
      {1, nullptr, 2, 0, "stdio"},
      {1, nullptr, 2, kClosed, "stdio"},
      {1, nullptr, 1, kClosed, "serial"},
      {1, nullptr, -1, -1, "serial"},
      {1, nullptr, 2, kFile, "none"},
      {1, "fd:x", -1, -1, "none"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(LineKindName(PlanCallerLine(RequestOf(c), FakeProbe)), c.plan)
        << c.com_port << " /P" << (c.port_switch ? c.port_switch : "(none)") << " type " << c.comm_type;
  }
}

TEST(ProbeDescriptor, TellsWhatTheDescriptorIs) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const int file = ::open("/proc/self/exe", O_RDONLY);
  const int closed = ::dup(file);
  ::close(closed);
  EXPECT_EQ(ProbeDescriptor(p[0]), DescriptorKind::kPipe);
  EXPECT_EQ(ProbeDescriptor(file), DescriptorKind::kOther);
  EXPECT_EQ(ProbeDescriptor(closed), DescriptorKind::kNotOpen);
  EXPECT_EQ(ProbeDescriptor(-1), DescriptorKind::kNotOpen);
  for (const int fd : {p[0], p[1], file}) ::close(fd);
}

// The exact backend class a plan makes (they share the descriptor base).
template <class Backend>
bool Makes(const LinePlan& plan) {
  const std::unique_ptr<Line> line = MakeCallerLine(plan);
  return line != nullptr && typeid(*line) == typeid(Backend);
}

TEST(MakeCallerLine, EachPlanMakesItsBackend) {
  LinePlan plan;
  EXPECT_EQ(MakeCallerLine(plan), nullptr);
  plan.backend = LineBackend::kRefused;
  EXPECT_EQ(MakeCallerLine(plan), nullptr);
  plan.backend = LineBackend::kStdio;
  EXPECT_TRUE(Makes<StdioLine>(plan));
  plan.backend = LineBackend::kTelnet;
  plan.fd = 5;
  EXPECT_TRUE(Makes<TelnetLine>(plan));
  plan.backend = LineBackend::kRlogin;
  EXPECT_TRUE(Makes<RloginLine>(plan));
  plan.backend = LineBackend::kFd;
  EXPECT_TRUE(Makes<FdLine>(plan));
  plan.backend = LineBackend::kTcp;
  plan.host = "127.0.0.1";
  plan.service = "2323";
  EXPECT_TRUE(Makes<TcpLine>(plan));
  plan.backend = LineBackend::kSerial;
  plan.device = "/dev/ttyUSB0";
  EXPECT_TRUE(Makes<SerialLine>(plan));
}

}  // namespace
}  // namespace zb
