// TCP client line: resolve, connect, then the descriptor line.
#include "platform/tcp_line.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zb {

TcpLine::TcpLine(std::string host, std::string port)
    : FdLine(-1, -1, "tcp:" + host + ":" + port), host_(std::move(host)), port_(std::move(port)) {}

bool TcpLine::Connect(std::string& cause) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found);
  if (rc != 0) {
    cause = Name() + ": " + ::gai_strerror(rc);
    return false;
  }
  int fd = -1;
  int last_errno = 0;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last_errno = errno;
      continue;
    }
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      last_errno = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    cause = Name() + ": " + std::strerror(last_errno);
    return false;
  }
  // The door gathers its output into blocks itself; Nagle would only hold back the
  // answer to a key.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  SetDescriptors(fd, fd, true);
  return true;
}

}  // namespace zb
