// The other end of a test line: everything it can read right now, without waiting.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

namespace zb::test {

inline std::string PeerRead(int fd) {
  std::string got;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

}  // namespace zb::test
