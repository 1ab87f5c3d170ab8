// The program's own output (the set-up check, the usage, the version) that cannot be
// written ends with a failure and one line saying so, never with exit status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/door_launch.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

TEST(ProgramOutput, IntoAFullDeviceFailsWithOneLine) {
  TempFolder folder;
  for (const char* args : {"--check", "--help", "--version", "/?"}) {
    const std::string command = zb::harness::ProgramShellWords() + " " + args + " >/dev/full 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_NE(WEXITSTATUS(status), 0) << args;
    const std::string err = ReadFile("err.txt");
    EXPECT_TRUE(err.starts_with("zorbelin: cannot write the output: ")) << args << ": " << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << args << ": " << err;
  }
}

}  // namespace
}  // namespace zb::test
