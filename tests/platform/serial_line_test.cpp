// The serial device line on a pty standing in for the modem port: raw mode while open
// with the line settings kept, the old modes back on Restore, data both ways, carrier
// while the other side is open, and clear causes for devices that are not there.
#include "platform/serial_line.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zb {
namespace {

// Runs a serial line against a pty pair: the line gets the slave by its path, and the test keeps
// both ends, to read the slave's modes and to play the remote side through the master. SetUp puts
// known modes on the slave and keeps a copy for comparing after Open and Restore. The tests
// without the fixture cover devices that Open refuses and the mapping from COM number to path.
class SerialOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    device = name;
    termios modes{};
    ASSERT_EQ(::tcgetattr(slave, &modes), 0);
    ::cfsetospeed(&modes, B9600);
    ::cfsetispeed(&modes, B9600);
    // Hardware flow control is switched on beforehand, so the check after Open can tell a kept
    // setting from one that was never there.
    modes.c_cflag |= CRTSCTS;
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
    before = modes;
  }
  void TearDown() override {
    if (master >= 0) ::close(master);
    ::close(slave);
  }

  int master = -1, slave = -1;
  std::string device;
  termios before{};
};

TEST_F(SerialOnPty, RawWhileOpenLineSettingsKeptAndRestored) {
  SerialLine line(device);
  std::string cause;
  ASSERT_TRUE(line.Open(cause)) << cause;

  termios now{};
  // Modes belong to the terminal, not to a descriptor, so the test's own slave descriptor shows
  // what the line has set.
  ASSERT_EQ(::tcgetattr(slave, &now), 0);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(now.c_oflag & OPOST, 0u);
  EXPECT_EQ(now.c_iflag & ICRNL, 0u);
  EXPECT_EQ(::cfgetospeed(&now), static_cast<speed_t>(B9600));
  EXPECT_NE(now.c_cflag & CRTSCTS, 0u) << "flow control stays as set";
  EXPECT_EQ(now.c_cflag & CSIZE, before.c_cflag & CSIZE);

  line.Restore();
  ASSERT_EQ(::tcgetattr(slave, &now), 0);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
}

TEST_F(SerialOnPty, DataBothWaysUntranslatedAndCarrierFollowsOtherSide) {
  SerialLine line(device);
  std::string cause;
  ASSERT_TRUE(line.Open(cause)) << cause;
  EXPECT_TRUE(line.Carrier());

  // With ICRNL still on, the CR would arrive as LF.
  ASSERT_EQ(::write(master, "a\r\x84", 3), 3);
  pollfd p{line.InputFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  std::string got;
  while (line.DataReady()) got.push_back(static_cast<char>(line.ReadChar()));
  EXPECT_EQ(got, "a\r\x84") << "CR is not turned into LF, the 8th bit is kept";

  // With output processing left on, x CR LF could reach the master as x CR CR LF.
  for (const char c : std::string("x\r\n")) line.SendChar(static_cast<std::uint8_t>(c));
  line.Flush();
  char buf[16] = {};
  pollfd m{master, POLLIN, 0};
  ASSERT_EQ(::poll(&m, 1, 5000), 1);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(master, buf, sizeof buf))), "x\r\n")
      << "no CR added before LF";

  ::close(master);
  // TearDown skips a negative master, so the descriptor is not closed twice.
  master = -1;
  EXPECT_FALSE(line.Carrier());
}

struct RefusedCase {
  const char* device;
  const char* cause;
};

TEST(SerialLine, DevicesThatCannotBeTheLineAreRefused) {
  char file_template[] = "/tmp/zorbelin_serial_XXXXXX";
  const int fd = ::mkstemp(file_template);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string file = file_template;
  const RefusedCase cases[] = {
      {"/dev/zorbelin-no-such-device", "/dev/zorbelin-no-such-device: No such file or directory"},
      {file.c_str(), ""},
  };
  for (const RefusedCase& c : cases) {
    SerialLine line(c.device);
    std::string cause;
    EXPECT_FALSE(line.Open(cause)) << c.device;
    // The temporary file's name is known only at run time, so an empty cause in the table selects
    // the text built from it here.
    const std::string expected = *c.cause != 0 ? std::string(c.cause) : file + ": not a serial device";
    EXPECT_EQ(cause, expected);
  }
  ::unlink(file_template);
}

TEST(SerialLine, ComPortNumbersMapToDevices) {
  EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
  EXPECT_EQ(ComPortDevice(4), "/dev/ttyS3");
  EXPECT_EQ(ComPortDevice(254), "/dev/ttyS253");
}

}  // namespace
}  // namespace zb
