// Serial device line: open, and DCD through TIOCMGET.
#include "platform/serial_line.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zb {

SerialLine::SerialLine(std::string device) : FdLine(-1, -1, device), device_(std::move(device)) {}

std::string ComPortDevice(int com_port) { return "/dev/ttyS" + std::to_string(com_port - 1); }

bool SerialLine::Connect(std::string& cause) {
  // O_NONBLOCK: a modem line without CLOCAL would otherwise hold open() until DCD rises.
  const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    cause = device_ + ": " + std::strerror(errno);
    return false;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    cause = device_ + ": not a serial device";
    return false;
  }
  int status = 0;
  has_modem_lines_ = ::ioctl(fd, TIOCMGET, &status) == 0;
  SetDescriptors(fd, fd, true);
  return true;
}

bool SerialLine::CarrierSignal() {
  int status = 0;
  // A pty has no modem lines; the hang-up checks of the descriptor stand in for DCD.
  if (::ioctl(OutputFd(), TIOCMGET, &status) != 0) return true;
  return (status & TIOCM_CAR) != 0;
}

}  // namespace zb
