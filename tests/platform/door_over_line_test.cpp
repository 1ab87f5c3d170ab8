// The door's terminal operations over a real descriptor line (a socket pair standing in
// for the BBS): output waits in the line's buffer until the pass flushes it, keys come
// through the port, and a caller who hangs up ends the visit with error 1 without the
// door hanging on the dead line.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "door/port.hpp"
#include "door/terminal_io.hpp"
#include "platform/fd_line.hpp"
#include "platform/program_exit.hpp"
#include "support/fakes.hpp"
#include "support/peer_read.hpp"

namespace zb {
namespace {

class DoorOverLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    line = std::make_unique<FdLine>(sv[0], sv[0], "fd:" + std::to_string(sv[0]));
    f.door.line = line.get();
    ASSERT_TRUE(Fos_Init(f.door, 1));
    f.door.emulation = 'A';
    f.door.last_seen_minute = static_cast<std::uint16_t>(f.clock.MinuteOfHour());
  }
  void TearDown() override {
    f.door.line = nullptr;
    line.reset();
    ::close(sv[0]);
    if (sv[1] >= 0) ::close(sv[1]);
  }

  test::DoorFixture f;
  int sv[2] = {-1, -1};
  std::unique_ptr<FdLine> line;
};

TEST_F(DoorOverLine, PromptGoesOutAtThePassAndTheCallersKeyComesBack) {
  Fwrite(f.door, "Arvaa kirjain: ");
  EXPECT_EQ(test::PeerRead(sv[1]), "") << "queued like a FOSSIL's transmit buffer";
  ASSERT_EQ(::write(sv[1], "e", 1), 1);
  EXPECT_EQ(Freadkey(f.door), 'e');
  EXPECT_EQ(test::PeerRead(sv[1]), "Arvaa kirjain: ");
}

TEST_F(DoorOverLine, HangUpEndsTheVisitWithErrorOne) {
  ::close(sv[1]);
  sv[1] = -1;
  int code = -1;
  try {
    Freadkey(f.door);
  } catch (const ProgramExit& stop) {
    code = stop.code;
  }
  EXPECT_EQ(code, kExitNormal);
  EXPECT_EQ(f.ScreenRow(1).substr(0, 28), "Error 1:No carrier detected.");
  EXPECT_FALSE(Fos_carrier(f.door));
  EXPECT_TRUE(Fos_outempty(f.door));
}

}  // namespace
}  // namespace zb
