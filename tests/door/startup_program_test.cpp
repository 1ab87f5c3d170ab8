// The real program refusing a start-up: exit code 0, the reason on stderr for the BBS's
// log, and nothing on stdout, which may be the caller's line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "program/program.hpp"
#include "tests/support/door_launch.hpp"

namespace {

// The exit code starts at -1, which no test here expects, so a run that never got as far as
// starting the program fails its checks.
struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Reads until end of file or an error, then closes fd, so the caller must not close it again. A
// pipe reports end of file after its last write end is closed.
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
  // O_CLOEXEC closes these four descriptors at exec, so they do not stay open in the program
  // beside its stdout and stderr. If a pipe cannot be made, the default Outcome is returned.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  zb::harness::DoorLaunch launch;
  launch.folder = folder;
  launch.name = "zorbelin";
  launch.args = args;
  launch.stdout_fd = out_pipe[1];
  launch.stderr_fd = err_pipe[1];
  // The parent closes its own write ends right after the launch; while it held them, ReadAll would
  // wait for ever, even with the program gone.
  const pid_t pid = zb::harness::Launch(launch);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Outcome outcome;
  outcome.out = ReadAll(out_pipe[0]);  // small outputs: the pipes cannot fill up
  outcome.err = ReadAll(err_pipe[0]);
  // The exit code is collected after both pipes have reached their end, so the program is not
  // waited for while its output is still unread.
  outcome.exit_code = zb::harness::WaitForExit(pid);
  return outcome;
}

TEST(StartupProgram, RefusalsReachOnlyTheSysop) {
  char pattern[] = "/tmp/zb_program_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  {
    // The file is written as door.sys but asked for below as DOOR.SYS, so the name must be found
    // without regard to case, while the message repeats it as it was given.
    std::FILE* f = std::fopen((folder + "/door.sys").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("7\r\n0\r\n38400\r\nBBS\r\n1\r\nName\r\n", f);  // a comm type that names nothing
    std::fclose(f);
  }
  // Opening a FIFO for reading blocks until a writer comes, and none does here. The refusal must
  // therefore come from the kind of file, before any read.
  ASSERT_EQ(::mkfifo((folder + "/fifo.sys").c_str(), 0600), 0);
  // Escape and bell characters in a file name must reach stderr as the visible text \x1B and \x07,
  // not as raw control bytes. The /D9 message is UTF-8, with the two console lines joined into
  // one.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"/D2", "missing.sys", "/Pstdio"}, "Zorbelin: missing.sys not found!\n"},
      {{"/D2", "bad\x1B[2Jname\x07"}, "Zorbelin: bad\\x1B[2Jname\\x07 not found!\n"},
      {{"/D2", "/dev/zero"}, "Zorbelin: /dev/zero: is not a regular file; not a usable drop file.\n"},
      {{"/D2", "fifo.sys"}, "Zorbelin: fifo.sys: is not a regular file; not a usable drop file.\n"},
      {{"/D9", "/Pstdio"},
       "Zorbelin: V\xC3\xA4\xC3\xA4r\xC3\xA4nlainen ajotyyppi. Aja zorbelin ilman parametrej\xC3\xA4 tai parametrin /? "
       "kanssa.\n"},
  };
  // A BBS names the drop file by its absolute path.
  const std::string missing = folder + "/nothere.sys";
  const std::string expected_missing = "Zorbelin: " + missing + " not found!\n";
  const std::string refused_by_path =
      "Zorbelin: " + folder + "/DOOR.SYS: line 1, the comm type, is not 0, 1 or 2; not a usable drop file.\n";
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

// With stdout a pipe, the usage screen comes out as text; --help and --version answer
// there too, all with exit code 0 and nothing on stderr.
TEST(StartupProgram, HelpAndUsageWorkInAPipe) {
  // The expected bytes are three-byte UTF-8 sequences: in a pipe the block characters of the title
  // must not come out as single code page bytes.
  const std::string usage_top =
      "Quelvon 2.0 RazoRurazu \xE2\x96\x91\xE2\x96\x91\xE2\x96\x92\xE2\x96\x92\xE2\x96\x91\xE2\x96\x91  "
      "ZORBELIN 1.04\n";
  const std::string usage_switches =
      "/Cxx        COM-portin numero (myös pakotus).\n/M          Jätä moniajo huomiotta.\n";
  // The last command line puts /H after a run type, and the usage screen must still win.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/?"}, {"-h"}, {"/D1", "/H"}}) {
    const Outcome o = RunProgram("/tmp", args);
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.substr(0, usage_top.size()), usage_top) << o.out;
    EXPECT_NE(o.out.find(usage_switches), std::string::npos) << o.out;
  }
  const Outcome version = RunProgram("/tmp", {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "zorbelin 1.04\n");  // the project version, as in the title
  const Outcome help = RunProgram("/tmp", {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  // The newline and spaces around the bare numbers tie them to the start of a line; a plain "0"
  // would already match inside "/D0".
  for (const char* mentioned : {"/D0",     "/D1",     "/D2 FILE", "/D3 FILE", "/Tminutes",         "/Cport",
                                "/Pwhere", "stdio",   "fd:N",     "telnet:N", "tcp:HOST:PORT",     "/dev/ttyUSB0",
                                "/U ",     "/U0 ",    "/M ",      "/?, /H",   "ZORBELIN_SEQUENCE", "ZORBELIN_LOG",
                                "--check", "\n  0 ",  "\n  1 ",   "2 3 4 5",  "\n  12 ",           "\n  33 ",
                                "100 101", "103 106", "\n  143 ", "\n  203 ", "\n  255 "}) {
    EXPECT_NE(help.out.find(mentioned), std::string::npos) << mentioned;
  }
}

TEST(RunGuarded, AnAllocationFailureEndsWithItsExitCode) {
  ::testing::internal::CaptureStderr();
  // RunGuarded turns the exception into a message and an exit code instead of letting it end the
  // process; an ordinary result such as 7 passes through unchanged.
  const int code = zb::RunGuarded([]() -> int { throw std::bad_alloc(); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Zorbelin: out of memory\n");
  EXPECT_EQ(code, 203);
  EXPECT_EQ(zb::RunGuarded([] { return 7; }), 7);
}

}  // namespace
