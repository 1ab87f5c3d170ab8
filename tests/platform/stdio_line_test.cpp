// The stdio line, run in a child whose stdin and stdout are a pty in cooked mode as a
// BBS leaves them: raw while open, cooked again after Restore, SIGHUP and the pty's
// other side closing are lost carrier.
#include "platform/stdio_line.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/signals.hpp"

namespace zb {
namespace {

// Runs `body` in a child with the pty slave as stdin and stdout; the child's exit code
// is the number of the first failed check, 0 when all held.
int InChildOnPty(int slave, int (*body)()) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int RawThenRestoredThenHangup() {
  termios cooked{};
  if (::tcgetattr(STDIN_FILENO, &cooked) != 0 || (cooked.c_lflag & ICANON) == 0) return 1;
  StdioLine line;
  std::string cause;
  if (!line.Open(cause)) return 2;
  termios now{};
  ::tcgetattr(STDIN_FILENO, &now);
  if ((now.c_lflag & (ICANON | ECHO | ISIG)) != 0 || (now.c_oflag & OPOST) != 0) return 3;
  if (!line.Carrier()) return 4;
  line.Restore();
  ::tcgetattr(STDIN_FILENO, &now);
  if (now.c_lflag != cooked.c_lflag || now.c_oflag != cooked.c_oflag || now.c_iflag != cooked.c_iflag) return 5;
  RaiseFlagsForTest(true, false, false);
  if (line.Carrier()) return 6;
  return 0;
}

int ModesBackWhenLineEnds() {
  termios cooked{};
  ::tcgetattr(STDIN_FILENO, &cooked);
  {
    StdioLine line;
    std::string cause;
    if (!line.Open(cause)) return 1;
  }
  termios now{};
  ::tcgetattr(STDIN_FILENO, &now);
  return now.c_lflag == cooked.c_lflag ? 0 : 2;
}

class StdioOnPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    if (master >= 0) ::close(master);
    ::close(slave);
  }
  int master = -1, slave = -1;
};

TEST_F(StdioOnPty, RawWhileOpenRestoredAndHangupIsLost) {
  EXPECT_EQ(InChildOnPty(slave, RawThenRestoredThenHangup), 0);
}

TEST_F(StdioOnPty, EndingTheLineRestoresTheModes) { EXPECT_EQ(InChildOnPty(slave, ModesBackWhenLineEnds), 0); }

TEST_F(StdioOnPty, ClosingTheOtherSideIsLostCarrier) {
  int sync[2];
  ASSERT_EQ(::pipe(sync), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::close(sync[1]);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    StdioLine line;
    std::string cause;
    if (!line.Open(cause)) ::_exit(1);
    char go = 0;
    if (::read(sync[0], &go, 1) != 1) ::_exit(3);  // the parent has closed the master
    ::_exit(line.Carrier() || line.DataReady() ? 4 : 0);
  }
  ::close(sync[0]);
  ::close(master);
  master = -1;
  ASSERT_EQ(::write(sync[1], "g", 1), 1);
  ::close(sync[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Sysop lines go to stderr unless it leads to the caller: the pty itself, or the one
// socket inetd hands over as 0, 1 and 2.
TEST_F(StdioOnPty, StderrReachesTheCallerOnlyThroughTheSameConnectionOrATerminal) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const int same_socket = ::dup(pair[0]);
  const int log_file = ::open("/dev/null", O_WRONLY);
  struct Case {
    const char* what;
    int line_fd, err_fd;
    bool reaches;
  } const cases[] = {
      {"the connection dup'ed onto stderr", pair[0], same_socket, true},
      {"the caller's pty", slave, slave, true},
      {"the other end of the connection", pair[0], pair[1], false},
      {"a log pipe", pair[0], pipe_fds[1], false},
      {"a log file", pair[0], log_file, false},
  };
  for (const Case& c : cases) EXPECT_EQ(StderrReachesCaller(c.line_fd, c.err_fd), c.reaches) << c.what;
  for (const int fd : {pair[0], pair[1], pipe_fds[0], pipe_fds[1], same_socket, log_file}) ::close(fd);
}

}  // namespace
}  // namespace zb
