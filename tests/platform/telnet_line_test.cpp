// The telnet line on a socket pair: the character-mode offer at open, FF doubled on the
// way out, the filter on the way in, and a lost connection.
#include "platform/telnet_line.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/fakes.hpp"
#include "support/peer_read.hpp"

namespace zb {
namespace {

class TelnetLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    line = std::make_unique<TelnetLine>(sv[0]);
    std::string cause;
    ASSERT_TRUE(line->Open(cause)) << cause;
  }
  void TearDown() override {
    line.reset();
    ::close(sv[0]);
    if (sv[1] >= 0) ::close(sv[1]);
  }
  int sv[2] = {-1, -1};
  std::unique_ptr<TelnetLine> line;
};

TEST_F(TelnetLineTest, OffersEchoAndSuppressGoAheadAtOpenOnly) {
  EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), "FF FB 01 FF FB 03");
  std::string cause;
  EXPECT_TRUE(line->Open(cause));
  EXPECT_EQ(test::PeerRead(sv[1]), "") << "a second Open sends nothing again";
}

TEST_F(TelnetLineTest, OutputDoublesFfOnly) {
  test::PeerRead(sv[1]);
  for (const char c : std::string("a\xff\r\n\x1b[0m\xfe")) line->SendChar(static_cast<std::uint8_t>(c));
  line->Flush();
  EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), test::Hex("a\xff\xff\r\n\x1b[0m\xfe"));
}

TEST_F(TelnetLineTest, InputIsFilteredAcrossReads) {
  // The client's answers to the offer, a key, and a line end split over two writes.
  const std::string first("\xff\xfd\x01\xff\xfd\x03j\r");
  const std::string second("\0\xff", 2);
  const std::string third("\xff", 1);
  std::string got;
  for (const std::string& part : {first, second, third}) {
    ASSERT_EQ(::write(sv[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    while (line->DataReady()) got.push_back(static_cast<char>(line->ReadChar()));
  }
  EXPECT_EQ(test::Hex(got), test::Hex("j\r\xff"));
  EXPECT_TRUE(line->Carrier());
}

TEST_F(TelnetLineTest, NegotiationOnlyReadIsNoKeyAndClosingIsLost) {
  ASSERT_EQ(::write(sv[1], "\xff\xfb\x18", 3), 3);
  EXPECT_FALSE(line->DataReady());
  ::close(sv[1]);
  sv[1] = -1;
  EXPECT_FALSE(line->Carrier());
}

}  // namespace
}  // namespace zb
