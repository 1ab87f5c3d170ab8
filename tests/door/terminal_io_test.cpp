// The door terminal operations: exact bytes to the caller, effects on the console.
#include "door/terminal_io.hpp"

#include <gtest/gtest.h>

#include "support/fakes.hpp"

namespace zb::test {
namespace {

struct ColorCase {
  std::uint8_t before_fg, before_bg;  // 255/255: nothing set yet
  std::uint8_t fg, bg;
  const char* expected;  // hex of the bytes sent by the second call
};

class FcolorBytes : public ::testing::TestWithParam<ColorCase> {};

TEST_P(FcolorBytes, SendsTheAnsiSequence) {
  const ColorCase& c = GetParam();
  DoorFixture f;
  f.Remote('A');
  // 255/255 skips this call and leaves the door as the fixture made it; for other rows it sets the
  // state that the second call is measured against, and its own bytes are dropped.
  if (c.before_fg != 255 || c.before_bg != 255) Fcolor(f.door, c.before_fg, c.before_bg);
  f.line.sent.clear();
  Fcolor(f.door, c.fg, c.bg);
  EXPECT_EQ(Hex(f.line.sent), c.expected);
}

// Foreground 12 is 8 + 4: the bright half gives the leading 1, and PC colour 4 is ANSI red, 31. PC
// colour 1 is ANSI blue, hence 44 for background 1. A value out of range (200, or 9 as a
// background) keeps the old colour; with no old colour its number is left out, so 200 on 3 sends
// ESC [;46m.
INSTANTIATE_TEST_SUITE_P(
    Cases, FcolorBytes,
    ::testing::Values(ColorCase{255, 255, 12, 0, "1B 5B 31 3B 33 31 3B 34 30 6D"},
                      ColorCase{255, 255, 2, 1, "1B 5B 30 3B 33 32 3B 34 34 6D"},
                      ColorCase{255, 255, 7, 0, "1B 5B 30 3B 33 37 3B 34 30 6D"},
                      ColorCase{7, 0, 7, 0, ""},                                  // unchanged: nothing
                      ColorCase{14, 0, 200, 3, "1B 5B 31 3B 33 33 3B 34 36 6D"},  // keeps foreground
                      ColorCase{7, 1, 14, 9, "1B 5B 31 3B 33 33 3B 34 34 6D"},    // keeps background
                      ColorCase{255, 255, 200, 3, "1B 5B 3B 34 36 6D"},           // foreground never set
                      ColorCase{255, 255, 9, 200, "1B 5B 31 3B 33 34 6D"}));      // background never set

TEST(Fcolor, SetsTheConsoleAttribute) {
  DoorFixture f;
  Fcolor(f.door, 14, 6);
  EXPECT_EQ(f.console.Attribute(), 0x6E);
  Fcolor(f.door, 200, 1);
  // 200 is no foreground, so 14 stays and only the background changes: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(f.console.Attribute(), 0x1E);
}

TEST(TerminalIo, PlainEmulationSendsOnlyText) {
  DoorFixture f;
  f.Remote('N');
  Fcolor(f.door, 12, 0);
  Fclrscr(f.door);
  Fgotoxy(f.door, 5, 3);
  Fwrite(f.door, "hi");
  EXPECT_EQ(f.line.sent, "hi");
  // Without ANSI the colour and the position still act on the console; only their sequences are
  // held back from the caller.
  EXPECT_EQ(f.console.CharAt(5, 3), 'h');
  EXPECT_EQ(f.console.AttributeAt(5, 3), 0x0C);
}

TEST(TerminalIo, GotoxySendsRowFirstAndClrscrSendsClear) {
  DoorFixture f;
  f.Remote('A');
  Fgotoxy(f.door, 1, 24);
  EXPECT_EQ(Hex(f.line.sent), "1B 5B 32 34 3B 31 48");
  f.line.sent.clear();
  Fgotoxy(f.door, 12, 5);
  EXPECT_EQ(Hex(f.line.sent), "1B 5B 35 3B 31 32 48");
  f.line.sent.clear();
  Fclrscr(f.door);
  EXPECT_EQ(Hex(f.line.sent), "1B 5B 32 4A 1B 5B 48") << "a clear takes the cursor home";
}

TEST(TerminalIo, WritelnLineEndsAndTheLimitOf255) {
  DoorFixture f;
  f.Remote('A');
  Fwriteln(f.door, "");
  EXPECT_EQ(Hex(f.line.sent), "0D 0A");
  f.line.sent.clear();
  Fwriteln(f.door, std::string(254, 'x'));
  // Text and line end share one limit of 255 bytes: 254 characters leave room for the CR but not
  // the LF, and 255 leave room for neither.
  EXPECT_EQ(f.line.sent, std::string(254, 'x') + "\r");
  f.line.sent.clear();
  f.console.GotoXY(1, 1);
  Fwriteln(f.door, std::string(255, 'y'));
  EXPECT_EQ(f.line.sent, std::string(255, 'y'));
  // The console line still ends: 255 = 3 rows of 80 and 15, then CR LF.
  EXPECT_EQ(f.console.WhereX(), 1);
  EXPECT_EQ(f.console.WhereY(), 5);
}

TEST(TerminalIo, ControlBytesGoOutUnchanged) {
  DoorFixture f;
  f.Remote('A');
  // The explicit length keeps the trailing NUL, at which a plain C string would end.
  Fwrite(f.door, std::string("\x07\x08\x1B\xFF\x00", 5));
  EXPECT_EQ(Hex(f.line.sent), "07 08 1B FF 00");
}

TEST(TerminalIo, LocalModeSendsNothing) {
  DoorFixture f;
  f.door.line = &f.line;  // even with a line present, port 255 never reaches it
  f.door.emulation = 'A';
  Fcolor(f.door, 12, 0);
  Fwriteln(f.door, "text");
  Fgotoxy(f.door, 2, 2);
  EXPECT_EQ(f.line.sent, "");
}

TEST(TerminalIo, PortZeroSendsNothing) {
  DoorFixture f;
  f.Remote('A', 0);
  Fwriteln(f.door, "text");
  EXPECT_EQ(f.line.sent, "");
}

TEST(Freadkey, MergesBothSidesAndSkipsNulAndExtendedKeys) {
  DoorFixture f;
  f.Remote('A');
  f.line.Type(std::string("\0", 1));
  f.keyboard.Extended(72);  // cursor up: dropped
  // Timed after the NUL and the cursor key, so the wait has to get past both before a key counts.
  f.line.Type("x", 100);
  EXPECT_EQ(Freadkey(f.door), 'x');
  EXPECT_EQ(f.door.inactivity_counter, 0);
  f.keyboard.Type("\x12");  // a local Ctrl-R is an ordinary key
  EXPECT_EQ(Freadkey(f.door), 0x12);
}

TEST(Freadkey, RemoteByteWinsOverALocalKeyInTheSamePass) {
  DoorFixture f;
  f.Remote('A');
  f.keyboard.Type("l", 50);
  f.line.Type("r", 50);
  EXPECT_EQ(Freadkey(f.door), 'r');
  // The losing local key has left the keyboard as well; it does not wait there for the next read.
  EXPECT_FALSE(f.keyboard.KeysLeft());
}

TEST(Freadkey, F1RunsItsHookAndTheWaitGoesOn) {
  DoorFixture f;
  int runs = 0;
  f.door.hooks[0] = [&](Door&) { ++runs; };
  f.keyboard.Extended(59);
  f.keyboard.Extended(84);  // Shift-F1: nothing
  f.keyboard.Type("k", 40);
  EXPECT_EQ(Freadkey(f.door), 'k');
  EXPECT_EQ(runs, 1);
}

TEST(Fkeypressed, LeavesAnOrdinaryKeyWaiting) {
  DoorFixture f;
  f.keyboard.Type("a");
  EXPECT_TRUE(Fkeypressed(f.door));
  // A second look gives the same answer, because the first did not use up the key; only Freadkey
  // below does.
  EXPECT_TRUE(Fkeypressed(f.door));
  EXPECT_EQ(Freadkey(f.door), 'a');
  EXPECT_FALSE(Fkeypressed(f.door));
}

TEST(Freadkey, RemoteCtrlRRepaintsBothSidesAndKeepsWaiting) {
  DoorFixture f;
  f.Remote('A');
  f.console.Window(1, 1, 80, 24);
  Fgotoxy(f.door, 3, 2);
  Fcolor(f.door, 14, 1);
  Fwrite(f.door, "AB");
  // Emptied so that the AB found later can only come from the repaint, not from the first write.
  f.line.sent.clear();
  f.line.Type("\x12");
  f.line.Type("z", 100);
  EXPECT_EQ(Freadkey(f.door), 'z');
  // Cleared, then every cell redrawn; the cursor is back after "AB".
  EXPECT_EQ(f.line.sent.substr(0, 17), "\x1B[0;37;40m\x1B[2J\x1B[H");
  EXPECT_NE(f.line.sent.find("\x1B[1;33;44mAB"), std::string::npos);
  // AB began at column 3 of row 2, so the cursor goes back to column 5; the sequence names the row
  // first.
  EXPECT_EQ(f.line.sent.substr(f.line.sent.size() - 6), "\x1B[2;5H");
  EXPECT_EQ(f.console.CharAt(3, 2), 'A');
  EXPECT_EQ(f.console.AttributeAt(4, 2), 0x1E);
}

}  // namespace
}  // namespace zb::test
