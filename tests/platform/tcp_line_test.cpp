// The TCP client line against a loopback listener, and the causes when it cannot connect.
#include "platform/tcp_line.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace zb {
namespace {

// A listening loopback socket on a port the kernel picked.
int Listen(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which asks the kernel for a free one; getsockname below then overwrites addr
  // with the number it chose.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(::listen(fd, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

TEST(TcpLine, ConnectsToListenerCarriesBytesAndLosesCarrierOnClose) {
  ::signal(SIGPIPE, SIG_IGN);
  int port = 0;
  const int listener = Listen(port);
  TcpLine line("127.0.0.1", std::to_string(port));
  std::string cause;
  ASSERT_TRUE(line.Open(cause)) << cause;
  // One thread can play both sides because the kernel completes the connection into the listen
  // queue, so Open can return before accept is called.
  const int bbs = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(bbs, 0);
  EXPECT_TRUE(line.Carrier());

  ASSERT_EQ(::write(bbs, "q\xff", 2), 2);
  pollfd p{line.InputFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  std::string got;
  while (line.DataReady()) got.push_back(static_cast<char>(line.ReadChar()));
  EXPECT_EQ(got, "q\xff") << "raw bytes, no telnet filter";

  // Telnet would send FF as FF FF; here two letters and one FF must arrive as three bytes.
  for (const char c : std::string("ok\xff")) line.SendChar(static_cast<std::uint8_t>(c));
  line.Flush();
  char buf[8] = {};
  pollfd b{bbs, POLLIN, 0};
  ASSERT_EQ(::poll(&b, 1, 5000), 1);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(bbs, buf, sizeof buf))), "ok\xff");

  ::close(bbs);
  // The end of the stream also makes the socket readable, so this waits for the close to arrive
  // before carrier is asked.
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  EXPECT_FALSE(line.Carrier());
  ::close(listener);
}

TEST(TcpLine, RefusedPortGivesCause) {
  int port = 0;
  // The listener serves only to find a free port number, so that connecting to it after the close
  // is refused.
  const int listener = Listen(port);
  ::close(listener);  // nothing listens there now
  TcpLine line("127.0.0.1", std::to_string(port));
  std::string cause;
  EXPECT_FALSE(line.Open(cause));
  EXPECT_EQ(cause, "tcp:127.0.0.1:" + std::to_string(port) + ": Connection refused");
  EXPECT_FALSE(line.Carrier());
}

}  // namespace
}  // namespace zb
