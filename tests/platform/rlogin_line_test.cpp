// The rlogin line on a socket pair: the start-up read before the open ends, the NUL that
// answers an admitted one, the caller's line for one turned away, the time limit, a
// hang-up halfway, and the window-size messages kept from the caller's keys.
#include "platform/rlogin_line.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/fakes.hpp"
#include "support/peer_read.hpp"

namespace zb {
namespace {

using namespace std::string_literals;

// The line works on sv[0] and the test plays the caller on sv[1]. Both run on one thread, so the
// caller's bytes must be written before Open or Keys is called and the answer is read afterwards
// from the socket's buffer.
class RloginLineTest : public ::testing::Test {
 protected:
  // With SIGPIPE ignored, a write to a closed peer comes back as an error instead of ending the
  // whole test program.
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  }
  // The line goes first, while its descriptor is still open, so its destructor cannot touch a
  // number that is closed or already used again. The fixture closes both ends itself.
  void TearDown() override {
    line.reset();
    ::close(sv[0]);
    if (sv[1] >= 0) ::close(sv[1]);
  }
  // The callback outlives this call, so it holds its own copy of the verdict. It also holds
  // `this`, which is valid because the fixture owns the line.
  void Make(RloginVerdict verdict = {true, {}, {}}) {
    line = std::make_unique<RloginLine>(sv[0], [this, verdict](const RloginStartup& startup) {
      seen = startup;
      return verdict;
    });
    // Keeps the "too slow" case short. It is also why that case expects "within 0 seconds": 300 ms
    // is less than one whole second.
    line->SetStartupLimitMs(300);
  }
  // The write blocks when the socket's buffer is full, and nobody reads meanwhile, so this is only
  // for short input. A failed ASSERT here leaves this function but not the calling test.
  void PeerWrite(const std::string& bytes) const {
    ASSERT_EQ(::write(sv[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Stops as soon as no byte is ready and does not wait for more, so everything expected must have
  // been written before.
  std::string Keys() {
    std::string got;
    while (line->DataReady()) got += static_cast<char>(line->ReadChar());
    return got;
  }
  int sv[2] = {-1, -1};
  std::unique_ptr<RloginLine> line;
  // Stays empty until the line asks for a verdict, which tells "never asked" from a start-up whose
  // fields are all empty.
  std::optional<RloginStartup> seen;
};

TEST_F(RloginLineTest, AnAdmittedStartUpIsAnsweredWithOneNulAndTheKeysBehindItArrive) {
  Make();
  // The s suffix keeps the NULs; without it the string would end at the first one and be empty.
  // "Kj" follows the last NUL in the same write, so the line reads it together with the start-up
  // and must keep it as keys.
  PeerWrite("\0secret\0[SYN]Anna\0xterm-256color/38400\0Kj"s);
  std::string cause;
  ASSERT_TRUE(line->Open(cause)) << cause;
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->client_user, "secret");
  EXPECT_EQ(seen->server_user, "[SYN]Anna");
  EXPECT_EQ(line->TerminalType(), "xterm-256color");
  EXPECT_TRUE(line->Utf8()) << "the terminal type chose the character set";
  EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), "00");
  EXPECT_EQ(Keys(), "Kj");

  // After FF FF s s come four 16-bit numbers, high byte first: 0x18 is 24 rows, 0x50 is 80
  // columns, then two zeros. The "b" is a literal of its own because "\x00b" would be read as the
  // single byte 0x0B.
  PeerWrite(
      "a\xff\xffss\x00\x18\x00\x50\x00\x00\x00\x00"
      "b"s);
  EXPECT_EQ(Keys(), "ab");
  EXPECT_EQ(line->Window().columns, 80);
  EXPECT_EQ(line->Window().rows, 24);
}

TEST_F(RloginLineTest, ABbsTerminalStaysCodePage437AndAChosenSetIsKept) {
  Make();
  PeerWrite("\0s\0[SYN]Anna\0ansi-bbs/115200\0"s);
  std::string cause;
  ASSERT_TRUE(line->Open(cause)) << cause;
  EXPECT_FALSE(line->Utf8());

  // A line takes one start-up, so the second half gets a new line and a new pair. The new
  // descriptors go into sv again, where TearDown finds them.
  line.reset();
  ::close(sv[0]);
  ::close(sv[1]);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  Make();
  // Chosen before Open, so the terminal type that arrives during the start-up must not override
  // it.
  line->ChooseCharset(CharsetChoice::kCp437);
  PeerWrite("\0s\0[SYN]Anna\0xterm\0"s);
  ASSERT_TRUE(line->Open(cause)) << cause;
  EXPECT_FALSE(line->Utf8());
}

TEST_F(RloginLineTest, EachFaultEndsTheOpenWithItsCause) {
  struct Case {
    const char* name;
    std::string peer;
    bool hang_up;
    // Consulted only for a complete start-up, which here is the "turned away" row. Its second
    // field goes to the caller and its third becomes the cause, so the caller is not told that the
    // secret was wrong.
    RloginVerdict verdict;
    const char* cause;
    std::string caller_gets;  // hex
  };
  // The caller's text comes after the NUL even when the open fails. Only the client that hung up
  // gets nothing at all.
  const std::string not_in_time = test::Hex("\0Zorbelin: the connection did not log in in time.\r\n"s);
  const std::string malformed = test::Hex("\0Zorbelin: the connection did not log in properly.\r\n"s);
  const Case cases[] = {
      {"no NULs",
       "GET / HTTP/1.0\r\n\r\n",
       false,
       {true, {}, {}},
       "rlogin start-up refused: the start-up does not begin with a NUL",
       malformed},
      {"a field over its bound",
       "\0"s + std::string(100000, 'x'),
       false,
       {true, {}, {}},
       "rlogin start-up refused: the client user is longer than 64 bytes",
       malformed},
      {"too slow",
       "\0secret\0[SYN]An"s,
       false,
       {true, {}, {}},
       "the rlogin start-up was not complete within 0 seconds",
       not_in_time},
      {"hung up halfway",
       "\0secret\0[SYN]An"s,
       true,
       {true, {}, {}},
       "the rlogin client hung up during the start-up",
       ""},
      {"turned away",
       "\0bad\0[SYN]Anna\0ansi\0"s,
       false,
       {false, "Not here.", "board SYN: wrong secret"},
       "board SYN: wrong secret",
       test::Hex("\0Not here.\r\n"s)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest has already run SetUp once, so that pair is closed before a new one is made. Each
    // case then starts with empty buffers, and the last pair is left to the normal TearDown.
    TearDown();
    SetUp();
    Make(c.verdict);
    // Open reads later on this same thread, so a blocking write of all 100001 bytes would never
    // return. MSG_DONTWAIT sends what fits, and more than 100 bytes is enough to pass the bound of
    // 64.
    if (c.peer.size() > 60000) {
      // More than a socket pair holds: the line reads no further than the bound anyway.
      ASSERT_GT(::send(sv[1], c.peer.data(), c.peer.size(), MSG_DONTWAIT), 100);
    } else {
      PeerWrite(c.peer);
    }
    // Closes only the caller's sending side: the line sees the end of the stream, while sv[1] can
    // still be read to show that nothing was sent.
    if (c.hang_up) ::shutdown(sv[1], SHUT_WR);
    std::string cause;
    EXPECT_FALSE(line->Open(cause));
    EXPECT_EQ(cause, c.cause);
    EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), c.caller_gets);
  }
}

TEST(RloginLine, ADescriptorNotOpenIsNamed) {
  // 1 << 20 is 1048576, the number expected in the cause. The verdict would admit anyone, so the
  // failure can come only from the descriptor.
  RloginLine line(1 << 20, [](const RloginStartup&) { return RloginVerdict{true, {}, {}}; });
  std::string cause;
  EXPECT_FALSE(line.Open(cause));
  EXPECT_EQ(cause, "rlogin:1048576: descriptor 1048576 is not open");
}

}  // namespace
}  // namespace zb
