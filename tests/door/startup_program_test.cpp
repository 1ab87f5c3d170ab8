// The real program refusing a start-up: exit code 0, the reason on stderr for the BBS's
// log, and nothing on stdout, which may be the caller's line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/door_launch.hpp"

namespace {

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(int fd) {
  std::string data;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return data;
}

// Runs the program in `folder` with stdin from /dev/null and stdout, stderr captured.
Outcome RunProgram(const std::string& folder, const std::vector<std::string>& args) {
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  zb::harness::DoorLaunch launch;
  launch.folder = folder;
  launch.name = "zorbelin";
  launch.args = args;
  launch.stdout_fd = out_pipe[1];
  launch.stderr_fd = err_pipe[1];
  const pid_t pid = zb::harness::Launch(launch);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Outcome outcome;
  outcome.out = ReadAll(out_pipe[0]);  // small outputs: the pipes cannot fill up
  outcome.err = ReadAll(err_pipe[0]);
  outcome.exit_code = zb::harness::WaitForExit(pid);
  return outcome;
}

TEST(StartupProgram, RefusalsReachOnlyTheSysop) {
  char pattern[] = "/tmp/zb_program_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  {
    std::FILE* f = std::fopen((folder + "/door.sys").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("COM1:\r\n38400\r\n", f);  // the name line is missing
    std::fclose(f);
  }
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"/D2", "missing.sys", "/Pstdio"}, "Zorbelin: missing.sys not found!\n"},
      {{"/D2", "DOOR.SYS", "/Pstdio"}, "Zorbelin: DOOR.SYS: line 10 gives no user name; not a usable drop file.\n"},
      {{"/D1", "/T30", "/C999", "J", "/Pstdio"},
       "Zorbelin: /C value \"999\" is not a COM port number (0-255). Aja zorbelin ilman parametrej\xC3\xA4 tai "
       "parametrin /? kanssa.\n"},
      {{"/D1", "/T3x", "/C1", "J", "/Pstdio"},
       "Zorbelin: /T value \"3x\" is not a number of minutes (0-65535). Aja zorbelin ilman parametrej\xC3\xA4 tai "
       "parametrin /? kanssa.\n"},
      {{"/D9", "/Pstdio"},
       "Zorbelin: V\xC3\xA4\xC3\xA4r\xC3\xA4nlainen ajotyyppi. Aja zorbelin ilman parametrej\xC3\xA4 tai parametrin /? "
       "kanssa.\n"},
  };
  // A BBS names the drop file by its absolute path.
  const std::string missing = folder + "/nothere.sys";
  const std::string expected_missing = "Zorbelin: " + missing + " not found!\n";
  const std::string refused_by_path =
      "Zorbelin: " + folder + "/DOOR.SYS: line 10 gives no user name; not a usable drop file.\n";
  for (const auto& c : {std::pair{missing, expected_missing}, std::pair{folder + "/DOOR.SYS", refused_by_path}}) {
    const Outcome o = RunProgram(folder, {"/D2", c.first});
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.second);
  }
  for (const auto& c : cases) {
    const Outcome o = RunProgram(folder, c.args);
    EXPECT_EQ(o.exit_code, 0) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(o.out, "") << c.args[0] << " " << c.args[1];
    EXPECT_EQ(o.err, c.err);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
