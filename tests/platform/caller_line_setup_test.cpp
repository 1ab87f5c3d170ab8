// Choosing the caller's line: /P values, DOOR32.SYS descriptors (trusted over the comm
// type), and the COM port's device; refusals carry a cause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door/line_setup.hpp"
#include "platform/fd_line.hpp"
#include "platform/line.hpp"
#include "platform/telnet_line.hpp"

namespace zb {
namespace {

// Real descriptors of several kinds are put into line requests, MakeCallerLine turns each request
// into a line or a cause, and Made reduces either result to one string for the table to compare.
// In the table a /P value wins over the DOOR32.SYS handle, and the COM device is used when neither
// supplies a line. Malformed /P values are refused while the line is being made, but a closed
// descriptor given through /P is refused only by Open.
struct Descriptors {
  int socket_fd = -1, socket_peer = -1, pipe_read = -1, pipe_write = -1, file_fd = -1, closed_fd = -1;
  Descriptors() {
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    socket_fd = sv[0];
    socket_peer = sv[1];
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    pipe_read = p[0];
    pipe_write = p[1];
    // On Linux this path leads to the running program, a regular file that is there without any
    // setup. It serves as the descriptor that is neither socket, terminal nor pipe.
    file_fd = ::open("/proc/self/exe", O_RDONLY);
    // Duplicating and then closing yields a number that was valid and no longer is. It has to come
    // last: the system hands out the lowest free number, so a later open here could bring it back
    // to life.
    closed_fd = ::dup(file_fd);
    ::close(closed_fd);
  }
  ~Descriptors() {
    // closed_fd is left out because it is already closed, and its number may by now belong to
    // something else.
    for (const int fd : {socket_fd, socket_peer, pipe_read, pipe_write, file_fd}) ::close(fd);
  }
};

// What the factory made: the backend's name, "telnet" marked, or the cause.
std::string Made(const LineRequest& request) {
  std::string cause;
  const std::unique_ptr<Line> line = MakeCallerLine(request, cause);
  // A null line is the refusal, and only then is the cause reported.
  if (!line) return "refused: " + cause;
  // The name is read through FdLine, so a line of another class gives "unknown", which no case
  // expects.
  auto* fd_line = dynamic_cast<FdLine*>(line.get());
  if (fd_line == nullptr) return "unknown";
  return fd_line->Name();
}

TEST(MakeCallerLine, ChoosesTheLineTheRequestNames) {
  const Descriptors d;
  const std::string sock = std::to_string(d.socket_fd);
  const std::string pipe = std::to_string(d.pipe_read);
  struct Case {
    const char* what;
    int com_port;
    std::string port_switch;
    // Both are -1 where DOOR32.SYS plays no part. Handle -1 with comm type 2 is a case of its own
    // and gives stdio.
    int comm_type, handle;
    std::string made;
  };
  // Device numbers are one below the COM number, so COM3 gives /dev/ttyS2 and COM0 has nothing to
  // map to. A closed handle falls back by comm type: type 2 gives stdio, while type 1 with COM2
  // gives /dev/ttyS1. Port 70000 is refused because TCP ports end at 65535.
  const std::vector<Case> cases = {
      {"COM1 without /P", 1, "", -1, -1, "/dev/ttyS0"},
      {"COM3 without /P", 3, "", -1, -1, "/dev/ttyS2"},
      {"/P stdio", 1, "stdio", -1, -1, "stdio"},
      {"/P fd", 1, "fd:" + sock, -1, -1, "fd:" + sock},
      {"/P fd:0 is stdio", 1, "fd:0", -1, -1, "stdio"},
      {"/P telnet", 1, "telnet:" + sock, -1, -1, "telnet:" + sock},
      {"/P tcp", 1, "tcp:127.0.0.1:2323", -1, -1, "tcp:127.0.0.1:2323"},
      {"/P tcp IPv6 in brackets", 1, "tcp:[::1]:2323", -1, -1, "tcp:::1:2323"},
      {"/P device", 2, "/dev/ttyUSB0", -1, -1, "/dev/ttyUSB0"},
      {"/P overrides DOOR32.SYS", 1, "stdio", 2, d.socket_fd, "stdio"},
      {"DOOR32 socket", 1, "", 2, d.socket_fd, "fd:" + sock},
      {"DOOR32 socket under comm type 1", 1, "", 1, d.socket_fd, "fd:" + sock},
      {"DOOR32 pipe", 1, "", 2, d.pipe_read, "fd:" + pipe},
      {"DOOR32 handle 0 is stdio", 1, "", 2, 0, "stdio"},
      {"DOOR32 telnet with handle -1 is stdio", 1, "", 2, -1, "stdio"},
      {"DOOR32 telnet with a closed handle is stdio", 1, "", 2, d.closed_fd, "stdio"},
      {"DOOR32 serial with a closed handle is the COM device", 2, "", 1, d.closed_fd, "/dev/ttyS1"},
      {"DOOR32 local leaves the COM device", 1, "", 0, -1, "/dev/ttyS0"},
      {"DOOR32 regular file is refused", 1, "", 2, d.file_fd,
       "refused: DOOR32.SYS: descriptor " + std::to_string(d.file_fd) + " is neither a socket, a terminal nor a pipe"},
      {"/P fd without a number", 1, "fd:x", -1, -1, "refused: /P fd:x: the descriptor must be a number"},
      {"/P fd negative", 1, "fd:-3", -1, -1, "refused: /P fd:-3: the descriptor must be a number"},
      {"/P telnet without a number", 1, "telnet:", -1, -1, "refused: /P telnet:: the descriptor must be a number"},
      {"/P tcp without port", 1, "tcp:localhost", -1, -1, "refused: /P tcp:localhost: expected tcp:HOST:PORT"},
      {"/P tcp port out of range", 1, "tcp:127.0.0.1:70000", -1, -1,
       "refused: /P tcp:127.0.0.1:70000: expected tcp:HOST:PORT"},
      {"/P tcp without host", 1, "tcp::23", -1, -1, "refused: /P tcp::23: expected tcp:HOST:PORT"},
      {"COM0 has no device", 0, "", -1, -1, "refused: COM0: no such port"},
  };
  for (const Case& c : cases) {
    // The cast is required, since brace initialization rejects narrowing a run-time int to eight
    // bits.
    const LineRequest request{static_cast<std::uint8_t>(c.com_port), c.port_switch, c.comm_type, c.handle};
    EXPECT_EQ(Made(request), c.made) << c.what;
  }
}

TEST(MakeCallerLine, TelnetValueGivesTheTelnetBackend) {
  const Descriptors d;
  std::string cause;
  const auto line = MakeCallerLine({1, "telnet:" + std::to_string(d.socket_fd), -1, -1}, cause);
  // The table compares names only, so the class is checked here. A refused request fails too,
  // because casting a null pointer gives null.
  EXPECT_NE(dynamic_cast<TelnetLine*>(line.get()), nullptr);
}

TEST(MakeCallerLine, ClosedDescriptorIsRefusedAtOpen) {
  const Descriptors d;
  std::string cause;
  const auto line = MakeCallerLine({1, "fd:" + std::to_string(d.closed_fd), -1, -1}, cause);
  // Making the line succeeds even though the descriptor is closed. The assertion stops the test
  // before a null line could be dereferenced below.
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->Open(cause));
  const std::string fd = std::to_string(d.closed_fd);
  // The number appears twice: first in the line's name, then in the reason.
  EXPECT_EQ(cause, "fd:" + fd + ": descriptor " + fd + " is not open");
}

}  // namespace
}  // namespace zb
