// The descriptor line over the kinds of descriptor a BBS hands over: a socket, a pipe
// pair, either of them non-blocking. Data both ways, buffering, carrier and its loss.
#include "platform/fd_line.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/signals.hpp"
#include "platform/transmit_buffer.hpp"
#include "support/fakes.hpp"
#include "support/peer_read.hpp"

namespace zb {
namespace {

// The door's side (door_in, door_out) and the BBS's side (peer_in, peer_out) of a line.
struct Channel {
  int door_in = -1, door_out = -1, peer_in = -1, peer_out = -1;

  void CloseAll() {
    for (int* fd : {&door_in, &door_out, &peer_in, &peer_out}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
  void ClosePeer() {
    ::close(peer_in);
    if (peer_out != peer_in) ::close(peer_out);
    peer_in = peer_out = -1;
  }
};

enum class Kind { kSocket, kSocketNonBlocking, kPipes, kPipesNonBlocking };

Channel MakeChannel(Kind kind) {
  Channel ch;
  if (kind == Kind::kSocket || kind == Kind::kSocketNonBlocking) {
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ch.door_in = ch.door_out = sv[0];
    ch.peer_in = ch.peer_out = sv[1];
  } else {
    int to_door[2], from_door[2];
    EXPECT_EQ(::pipe(to_door), 0);
    EXPECT_EQ(::pipe(from_door), 0);
    ch.door_in = to_door[0];
    ch.peer_out = to_door[1];
    ch.door_out = from_door[1];
    ch.peer_in = from_door[0];
  }
  if (kind == Kind::kSocketNonBlocking || kind == Kind::kPipesNonBlocking) {
    for (const int fd : {ch.door_in, ch.door_out}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return ch;
}

std::string LineRead(FdLine& line) {
  std::string got;
  while (line.DataReady()) got.push_back(static_cast<char>(line.ReadChar()));
  return got;
}

void Send(FdLine& line, const std::string& bytes) {
  for (const char c : bytes) line.SendChar(static_cast<std::uint8_t>(c));
}

// A fixture whose line sits on the channel's descriptors.
class FdLineTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);  // as the program does
    ch = MakeChannel(GetParam());
    line = std::make_unique<FdLine>(ch.door_in, ch.door_out, "test");
    std::string cause;
    ASSERT_TRUE(line->Open(cause)) << cause;
  }
  void TearDown() override {
    line.reset();
    ch.CloseAll();
  }
  Channel ch;
  std::unique_ptr<FdLine> line;
};

TEST_P(FdLineTest, BytesBothWaysAndOutputWaitsForFlush) {
  EXPECT_TRUE(line->Carrier());
  EXPECT_FALSE(line->DataReady());

  const std::string typed("k\r\xff\x00z", 5);
  ASSERT_EQ(::write(ch.peer_out, typed.data(), typed.size()), 5);
  EXPECT_EQ(test::Hex(LineRead(*line)), test::Hex(typed));

  Send(*line, "Hei\r\n\xff");
  EXPECT_EQ(test::PeerRead(ch.peer_in), "") << "output must wait in the transmit buffer";
  EXPECT_FALSE(line->OutEmpty());
  line->Flush();
  EXPECT_FALSE(line->OutEmpty()) << "the kernel still holds what the peer has not read";
  EXPECT_EQ(test::Hex(test::PeerRead(ch.peer_in)), test::Hex("Hei\r\n\xff"));
  EXPECT_TRUE(line->OutEmpty());
  EXPECT_TRUE(line->Carrier());
}

TEST_P(FdLineTest, FullScreenGoesOutInFewWritesAndIntact) {
  std::string screen;
  for (int i = 0; i < 6000; ++i) screen.push_back(static_cast<char>(' ' + i % 90));
  const long before = line->WriteCalls();
  Send(*line, screen);
  line->Flush();
  EXPECT_LE(line->WriteCalls() - before, 4);
  EXPECT_EQ(test::PeerRead(ch.peer_in), screen);
}

// A lone ESC is held until the escape timeout has passed since it came, and the line
// tells a wait how long that is; an arrow key never reaches the door.
TEST_P(FdLineTest, LoneEscIsHeldForTheEscapeTimeoutArrowsAreDropped) {
  std::int64_t now = 5000;
  line->SetMonotonicClock([&now] { return now; });
  EXPECT_EQ(line->HeldInputDueMs(), -1);
  ASSERT_EQ(::write(ch.peer_out, "a\x1B[Ab\x1B", 6), 6);
  EXPECT_EQ(LineRead(*line), "ab");
  EXPECT_EQ(line->HeldInputDueMs(), kLineEscapeTimeoutMs);
  now += kLineEscapeTimeoutMs - 10;
  EXPECT_FALSE(line->DataReady());
  EXPECT_EQ(line->HeldInputDueMs(), 10);
  now += 10;
  EXPECT_EQ(LineRead(*line), "\x1B");
  EXPECT_EQ(line->HeldInputDueMs(), -1);
}

// On a UTF-8 line every byte from 80 hex up goes out as its glyph; control bytes and
// ANSI sequences pass unchanged, and the caller's UTF-8 comes back as code page 437.
// On a code page 437 line only the UTF-8 Finnish letters are read as such.
TEST_P(FdLineTest, CharacterSetOfTheLineBothWays) {
  struct Case {
    CharsetChoice choice;
    std::string typed, door_reads, door_sends, caller_gets;
  };
  const Case cases[] = {
      {CharsetChoice::kUtf8, "\xC3\xA4\xE2\x95\x94q", "\x84\xC9q", "\x1B[1;33;44m\x84\xC9\xDB\xFF\x07\r\n",
       "\x1B[1;33;44m\xC3\xA4\xE2\x95\x94\xE2\x96\x88\xC2\xA0\x07\r\n"},
      {CharsetChoice::kCp437, "\xC3\xA4\xE2\x95\x94q", "\x84\xE2\x95\x94q", "\x1B[0m\x84\xC9\xDB\xFF",
       "\x1B[0m\x84\xC9\xDB\xFF"},
  };
  for (const Case& c : cases) {
    line->ChooseCharset(c.choice);
    ASSERT_EQ(::write(ch.peer_out, c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
    EXPECT_EQ(test::Hex(LineRead(*line)), test::Hex(c.door_reads));
    EXPECT_EQ(line->Utf8(), c.choice == CharsetChoice::kUtf8);
    Send(*line, c.door_sends);
    line->Flush();
    EXPECT_EQ(test::Hex(test::PeerRead(ch.peer_in)), test::Hex(c.caller_gets));
  }
}

TEST_P(FdLineTest, BufferFillsAndFlushesByItself) {
  const std::string block(kTransmitBufferSize, 'x');
  Send(*line, block);
  EXPECT_EQ(test::PeerRead(ch.peer_in).size(), kTransmitBufferSize) << "a full buffer goes out without Flush()";
}

TEST_P(FdLineTest, PeerClosingIsLostCarrierEvenWithKeysUnread) {
  ASSERT_EQ(::write(ch.peer_out, "ab", 2), 2);
  ch.ClosePeer();
  EXPECT_FALSE(line->Carrier());
  EXPECT_FALSE(line->DataReady()) << "nothing is read from a lost line";
  EXPECT_TRUE(line->OutEmpty()) << "a lost line holds nothing back";
}

TEST_P(FdLineTest, FailedWriteIsLostCarrierAtNextPass) {
  ch.ClosePeer();
  Send(*line, "after the hang-up");
  line->Flush();
  EXPECT_FALSE(line->Carrier());
  Send(*line, "more");
  line->Flush();  // must neither block nor fail loudly
  EXPECT_TRUE(line->OutEmpty());
}

TEST_P(FdLineTest, EndOfStreamSeenByReadIsLost) {
  ::shutdown(ch.peer_out, SHUT_WR);  // socket: half-close; pipes: no effect
  if (ch.peer_out != ch.peer_in) {
    ::close(ch.peer_out);
    ch.peer_out = -1;
  }
  EXPECT_FALSE(line->DataReady());
  EXPECT_FALSE(line->Carrier());
}

const char* const kKindNames[] = {"Socket", "SocketNonBlocking", "Pipes", "PipesNonBlocking"};
void PrintTo(Kind kind, std::ostream* os) { *os << kKindNames[static_cast<int>(kind)]; }
std::string KindName(const ::testing::TestParamInfo<Kind>& param_info) {
  return kKindNames[static_cast<int>(param_info.param)];
}

INSTANTIATE_TEST_SUITE_P(Descriptors, FdLineTest,
                         ::testing::Values(Kind::kSocket, Kind::kSocketNonBlocking, Kind::kPipes,
                                           Kind::kPipesNonBlocking),
                         KindName);

TEST(FdLine, ReaderThatStopsReadingEndsAsLostLine) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
  FdLine line(sv[0], sv[0], "stalled");
  std::string cause;
  ASSERT_TRUE(line.Open(cause));
  line.SetStallLimitMs(30);
  for (int i = 0; i < 8 * 1024 * 1024 && line.Carrier(); ++i) line.SendChar('s');
  line.Flush();
  EXPECT_FALSE(line.Carrier());
  ::close(sv[0]);
  ::close(sv[1]);
}

// On a pty the window is the size the BBS gave it; elsewhere it is not known.
TEST(FdLine, WindowOfAPtyIsItsSize) {
  int master = -1;
  int slave = -1;
  const winsize size{20, 60, 0, 0};
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  {
    FdLine line(slave, slave, "pty");
    std::string cause;
    ASSERT_TRUE(line.Open(cause)) << cause;
    EXPECT_EQ(line.Window().columns, 60);
    EXPECT_EQ(line.Window().rows, 20);
    const winsize resized{30, 100, 0, 0};
    ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &resized), 0);
    EXPECT_EQ(line.Window().columns, 100) << "the caller resized the window";
    line.Restore();
  }
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  {
    FdLine line(sv[0], sv[0], "socket");
    std::string cause;
    ASSERT_TRUE(line.Open(cause)) << cause;
    EXPECT_EQ(line.Window().columns, 0);
    EXPECT_EQ(line.Window().rows, 0);
  }
  for (const int fd : {master, slave, sv[0], sv[1]}) ::close(fd);
}

TEST(FdLine, ClosedDescriptorIsRefusedWithCause) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  FdLine line(fds[0], fds[0], "fd:" + std::to_string(fds[0]));
  std::string cause;
  EXPECT_FALSE(line.Open(cause));
  EXPECT_EQ(cause, "fd:" + std::to_string(fds[0]) + ": descriptor " + std::to_string(fds[0]) + " is not open");
  EXPECT_FALSE(line.Carrier());
}

// The buffer behind every line: full exactly at its size, never written past its end,
// and what a short drain left behind is kept in order.
TEST(TransmitBuffer, FullAtCapacityNeverOverrunsKeepsTheRestOfAShortDrain) {
  TransmitBuffer buffer;
  for (std::size_t i = 1; i < kTransmitBufferSize; ++i) ASSERT_FALSE(buffer.Append(static_cast<std::uint8_t>(i)));
  EXPECT_TRUE(buffer.Append(0xEE));
  EXPECT_TRUE(buffer.Append(0xEF)) << "still full";
  EXPECT_EQ(buffer.Size(), kTransmitBufferSize) << "a byte past the end is dropped, not written";

  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  ASSERT_GT(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
  const int room = ::fcntl(fds[1], F_GETPIPE_SZ);
  EXPECT_EQ(buffer.WriteTo(fds[1], 10), DrainResult::kLost) << "the reader never reads";
  EXPECT_EQ(buffer.Size(), kTransmitBufferSize - static_cast<std::size_t>(room));
  EXPECT_FALSE(buffer.Append(0x42)) << "room is made by moving the rest to the front";

  std::string out;
  char chunk[4096];
  for (;;) {
    ssize_t n;
    while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(n));
    if (buffer.Empty()) break;
    ASSERT_NE(buffer.WriteTo(fds[1], 10), DrainResult::kInterrupted);
  }
  ASSERT_EQ(out.size(), kTransmitBufferSize + 1);
  for (std::size_t i = 1; i < kTransmitBufferSize; ++i) ASSERT_EQ(static_cast<std::uint8_t>(out[i - 1]), i & 0xFF) << i;
  EXPECT_EQ(static_cast<std::uint8_t>(out[kTransmitBufferSize - 1]), 0xEE);
  EXPECT_EQ(static_cast<std::uint8_t>(out[kTransmitBufferSize]), 0x42);
  ::close(fds[0]);
  ::close(fds[1]);
}

// A SIGTERM while the caller has stopped reading ends the drain: a write it cut short
// leaves the rest for a wait that must look at the flag, not run to the stall limit.
TEST(TransmitBuffer, ASignalDuringAStalledDrainEndsIt) {
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  InstallSignalHandlers();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);  // blocking, as a BBS hands over its pty or socket
  ASSERT_GT(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
  TransmitBuffer buffer;
  for (std::size_t i = 0; i < kTransmitBufferSize - 1; ++i) buffer.Append('r');
  const pthread_t drainer = ::pthread_self();
  std::thread bbs([drainer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(drainer, SIGTERM);
  });
  const DrainResult result = buffer.WriteTo(fds[1], 5000);
  bbs.join();
  RaiseFlagsForTest(false, false, false);
  ::sigaction(SIGTERM, &before, nullptr);
  EXPECT_EQ(result, DrainResult::kInterrupted);
  EXPECT_FALSE(buffer.Empty());
  ::close(fds[0]);
  ::close(fds[1]);
}

// After a stop signal a caller who still reads, but slowly, holds nothing up either: what
// the socket takes at once goes, and the drain ends there instead of in a write that waits
// for the whole block. A reader stands by to free a write that would wait regardless.
TEST(TransmitBuffer, AfterAStopSignalASocketTakesOnlyWhatFitsAtOnce) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);  // blocking, as a BBS may hand it over
  const int small = 4096;
  ASSERT_EQ(::setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  TransmitBuffer buffer;
  for (std::size_t i = 0; i < kTransmitBufferSize - 1; ++i) buffer.Append('r');
  RaiseFlagsForTest(false, true, false);
  std::atomic<bool> done{false};
  std::atomic<bool> freed{false};
  std::thread reader([&] {
    for (int i = 0; i < 30 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (done) return;
    freed = true;
    char bytes[4096];
    while (!done && ::recv(sv[0], bytes, sizeof bytes, MSG_DONTWAIT) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const DrainResult result = buffer.WriteTo(sv[1], 5000);
  done = true;
  reader.join();
  RaiseFlagsForTest(false, false, false);
  EXPECT_FALSE(freed) << "the drain waited in a write after the signal";
  EXPECT_EQ(result, DrainResult::kInterrupted);
  EXPECT_FALSE(buffer.Empty());
  ::close(sv[0]);
  ::close(sv[1]);
}

}  // namespace
}  // namespace zb
