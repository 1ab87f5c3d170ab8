// The error exit: the exact bytes the caller receives, the local screen and exit code 0.
#include <gtest/gtest.h>

#include "door/hooks.hpp"
#include "door/terminal_io.hpp"
#include "platform/program_exit.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

// Drives a fixture door into its error exit and compares what comes out. The parameterised test
// sets a starting colour, writes some text, raises a code and catches the ProgramExit, then checks
// the sent bytes and the console. Two single tests cover plain emulation and a hook that takes the
// exit's place.
const std::string kGrey = "\x1B[0;37;40m";
const std::string kLightRed = "\x1B[1;31;40m";
const std::string kClear = "\x1B[2J\x1B[H";

struct ErrorCase {
  std::uint8_t code;
  const char* line;
  std::uint8_t fg_before, bg_before;  // 255: no colour set yet
};

class ErrorExitBytes : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorExitBytes, ClearsWritesInLightRedAndEndsWithExitCode0) {
  const ErrorCase& c = GetParam();
  DoorFixture f;
  f.Remote('A');
  if (c.fg_before != 255) Fcolor(f.door, c.fg_before, c.bg_before);
  Fwrite(f.door, "game screen");
  // Drops the bytes of the setup but not the colour the door remembers, on which the expected
  // start depends.
  f.line.sent.clear();

  // Stays -1 if nothing is thrown, so a plain return fails the check for 0.
  int code = -1;
  try {
    RaiseError(f.door, c.code);
  } catch (const ProgramExit& stop) {
    code = stop.code;
  }

  EXPECT_EQ(code, 0);
  // Colour 7 on 0 is already grey, so case 3 starts with the clear; 14 on 1 and no colour need
  // kGrey first.
  const bool grey_already = c.fg_before == 7 && c.bg_before == 0;
  const std::string expected = (grey_already ? "" : kGrey) + kClear + kLightRed + c.line + "\r\n" + kGrey;
  EXPECT_EQ(Hex(f.line.sent), Hex(expected));
  // Locally: a cleared window with the line in light red, grey on black afterwards.
  const std::string line = c.line;
  EXPECT_EQ(f.ScreenRow(1), line + std::string(80 - line.size(), ' '));
  // Background times 16 plus foreground: 0 * 16 + 12 = 0x0C.
  EXPECT_EQ(f.console.AttributeAt(1, 1), 0x0C);
  EXPECT_EQ(f.console.AttributeAt(1, 2), 0x07);
  EXPECT_EQ(f.console.Attribute(), 0x07);
  EXPECT_EQ(f.console.WhereY(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorExitBytes,
                         ::testing::Values(ErrorCase{1, "Error 1:No carrier detected.", 14, 1},
                                           ErrorCase{2, "Error 2:Time up!", 255, 255},
                                           ErrorCase{3, "Error 3:Inactive for 5 minutes!", 7, 0}));

TEST(ErrorExit, PlainEmulationSendsOnlyTheLine) {
  DoorFixture f;
  f.Remote('N');
  EXPECT_THROW(ErrorExit(f.door, 1), ProgramExit);
  EXPECT_EQ(f.line.sent, "Error 1:No carrier detected.\r\n");
}

TEST(RaiseError, UsesTheInstalledErrorHook) {
  DoorFixture f;
  int seen = 0;
  // This hook returns instead of throwing, so RaiseError comes back and the checks below run.
  f.door.error_hook = [&](Door&, std::uint8_t code) { seen = code; };
  RaiseError(f.door, 2);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(f.ScreenText(), std::string(25, '\n'));
}

}  // namespace
}  // namespace zb::test
