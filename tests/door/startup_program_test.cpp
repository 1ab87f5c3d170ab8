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
#include <string>
#include <utility>
#include <vector>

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
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    std::vector<char*> argv{const_cast<char*>("zorbelin")};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(ZORBELIN_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Outcome outcome;
  outcome.out = ReadAll(out_pipe[0]);  // small outputs: the pipes cannot fill up
  outcome.err = ReadAll(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(StartupProgram, RefusalsReachOnlyTheSysop) {
  char pattern[] = "/tmp/zb_program_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  {
    std::FILE* f = std::fopen((folder + "/door.sys").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("7\r\n0\r\n38400\r\nBBS\r\n1\r\nName\r\n", f);  // a comm type that names nothing
    std::fclose(f);
  }
  ASSERT_EQ(::mkfifo((folder + "/fifo.sys").c_str(), 0600), 0);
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

}  // namespace
