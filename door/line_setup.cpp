// Choosing the caller's line: /P first, then the descriptor a DOOR32.SYS names, then the
// serial device of the COM port.
#include "door/line_setup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

#include "platform/fd_line.hpp"
#include "platform/line.hpp"
#include "platform/serial_line.hpp"
#include "platform/stdio_line.hpp"
#include "platform/tcp_line.hpp"
#include "platform/telnet_line.hpp"

namespace zb {
namespace {

constexpr int kDoor32Serial = 1;
constexpr int kDoor32Telnet = 2;

bool ParseNumber(std::string_view text, long min, long max, long& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

bool DescriptorOpen(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFD) != -1; }

std::unique_ptr<Line> FromPortSwitch(const std::string& value, std::string& cause) {
  const std::string_view v = value;
  long number = 0;
  if (v == "stdio") return std::make_unique<StdioLine>();
  if (v.starts_with("fd:") || v.starts_with("telnet:")) {
    const bool telnet = v.starts_with("telnet:");
    if (!ParseNumber(v.substr(v.find(':') + 1), 0, 1L << 30, number)) {
      cause = "/P " + value + ": the descriptor must be a number";
      return nullptr;
    }
    const int fd = static_cast<int>(number);
    if (telnet) return std::make_unique<TelnetLine>(fd);
    if (fd == STDIN_FILENO) return std::make_unique<StdioLine>();
    return std::make_unique<FdLine>(fd, fd, "fd:" + std::to_string(fd));
  }
  if (v.starts_with("tcp:")) {
    std::string_view rest = v.substr(4);
    const std::size_t colon = rest.rfind(':');
    std::string_view host = colon == std::string_view::npos ? std::string_view() : rest.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty() || !ParseNumber(port, 1, 65535, number)) {
      cause = "/P " + value + ": expected tcp:HOST:PORT";
      return nullptr;
    }
    return std::make_unique<TcpLine>(std::string(host), std::string(port));
  }
  if (v.empty()) {
    cause = "/P: no line named";
    return nullptr;
  }
  return std::make_unique<SerialLine>(value);
}

// The descriptor of DOOR32.SYS line 2 decides, whatever line 1 claims: BBS software
// writes comm type 2 with handle 0 for its pty on stdin, and sometimes -1 for "none".
std::unique_ptr<Line> FromDoor32(const LineRequest& request, std::string& cause) {
  const int fd = request.door32_comm_handle;
  if (fd == STDIN_FILENO) return std::make_unique<StdioLine>();
  if (!DescriptorOpen(fd)) {
    if (request.door32_comm_type == kDoor32Telnet) return std::make_unique<StdioLine>();
    // A serial handle that is not open here (a DOS driver's number): the COM device.
    return std::make_unique<SerialLine>(ComPortDevice(request.com_port));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode) || ::isatty(fd))) {
    cause = "DOOR32.SYS: descriptor " + std::to_string(fd) + " is neither a socket, a terminal nor a pipe";
    return nullptr;
  }
  return std::make_unique<FdLine>(fd, fd, "fd:" + std::to_string(fd));
}

}  // namespace

std::unique_ptr<Line> MakeCallerLine(const LineRequest& request, std::string& cause) {
  if (!request.port_switch.empty()) return FromPortSwitch(request.port_switch, cause);
  if (request.door32_comm_type == kDoor32Serial || request.door32_comm_type == kDoor32Telnet) {
    return FromDoor32(request, cause);
  }
  if (request.com_port < 1 || request.com_port > 254) {
    cause = "COM" + std::to_string(request.com_port) + ": no such port";
    return nullptr;
  }
  return std::make_unique<SerialLine>(ComPortDevice(request.com_port));
}

}  // namespace zb
