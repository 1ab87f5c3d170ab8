// The I/O error numbers of failed file operations, as the DOS run time numbered them.
#include "platform/dos_error.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/program_exit.hpp"
#include "support/temp_folder.hpp"

namespace zb {
namespace {

// On a missing file the folder decides the code: 2 when the folder in the path exists, 3 when it
// does not or when a plain file stands in its place. The other errno values map directly here,
// EACCES to 5 and ENOSPC to 101.
TEST(StopWithErrno, AMissingFolderIsPathNotFound) {
  const test::TempFolder folder;
  ASSERT_EQ(::mkdir("sub", 0700), 0);
  test::WriteFile("plain.txt", "x");
  const struct {
    const char* file;
    int err;
    bool writing;
    int code;
  } cases[] = {
      {"missing.txt", ENOENT, false, 2},          {"sub/missing.txt", ENOENT, false, 2},
      {"nodir/missing.txt", ENOENT, true, 3},     {"sub/nodir/missing.txt", ENOENT, false, 3},
      {"plain.txt/missing.txt", ENOENT, true, 3}, {"/missing.txt", ENOENT, false, 2},
      {"sub/locked.txt", EACCES, true, 5},        {"sub/full.txt", ENOSPC, true, 101},
  };
  for (const auto& c : cases) {
    // No case expects -1, so a call that returns without throwing fails the comparison below.
    int code = -1;
    std::string line;
    try {
      StopWithErrno(c.err, c.file, "open", c.writing);
    } catch (const ProgramExit& stop) {
      code = stop.code;
      line = stop.sysop_message;
    }
    EXPECT_EQ(code, c.code) << c.file;
    // A find result of 0 pins the start of the message; the reason after the last colon is left
    // open.
    EXPECT_EQ(line.find(std::string("Zorbelin: ") + c.file + ": cannot open: "), 0u) << line;
  }
}

}  // namespace
}  // namespace zb
