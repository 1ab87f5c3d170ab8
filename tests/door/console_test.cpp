// The local console: window, cursor, writes, wrap and scroll, keys.
#include "door/console.hpp"

#include <gtest/gtest.h>

#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

TEST(Console, CellLayoutIsCharacterThenAttribute) {
  DoorFixture f;
  f.console.SetAttribute(0x1F);
  f.console.GotoXY(3, 2);
  f.console.Write("Q");
  EXPECT_EQ(f.console.Video()[160 + 4], 'Q');
  EXPECT_EQ(f.console.Video()[160 + 5], 0x1F);
}

TEST(Console, GotoOutsideTheWindowIsIgnored) {
  DoorFixture f;
  f.console.Window(1, 1, 80, 24);
  f.console.GotoXY(10, 5);
  f.console.GotoXY(81, 5);
  f.console.GotoXY(10, 25);
  f.console.GotoXY(0, 1);
  EXPECT_EQ(f.console.WhereX(), 10);
  EXPECT_EQ(f.console.WhereY(), 5);
}

TEST(Console, ControlCharacters) {
  DoorFixture f;
  f.console.Write("ab\bc");
  EXPECT_EQ(f.ScreenRow(1).substr(0, 2), "ac");
  f.console.Write("\rX\n");
  EXPECT_EQ(f.ScreenRow(1).substr(0, 2), "Xc");
  EXPECT_EQ(f.console.WhereX(), 2);
  EXPECT_EQ(f.console.WhereY(), 2);
  f.console.Write("\b\b\b");  // never past the left edge
  EXPECT_EQ(f.console.WhereX(), 1);
  f.console.Write("\a");
  EXPECT_EQ(f.keyboard.beeps, 1);
}

TEST(Console, WrapAndScrollStayInsideTheWindowAndSpareRow25) {
  DoorFixture f;
  f.console.PutCell(1, 25, 'S', 0x1F);
  f.console.Window(1, 1, 80, 24);
  f.console.WriteLn("first");
  f.console.GotoXY(1, 24);
  f.console.Write(std::string(80, '-'));  // fills row 24: the wrap scrolls
  EXPECT_EQ(f.console.WhereY(), 24);
  EXPECT_EQ(f.console.WhereX(), 1);
  EXPECT_EQ(f.ScreenRow(23), std::string(80, '-'));
  EXPECT_EQ(f.ScreenRow(1).substr(0, 5), "     ");  // "first" scrolled away
  EXPECT_EQ(f.console.CharAt(1, 25), 'S');
}

TEST(Console, ClrScrFillsTheWindowWithTheCurrentAttribute) {
  DoorFixture f;
  f.console.Window(1, 1, 80, 24);
  f.console.PutCell(1, 25, 'S', 0x1F);
  f.console.SetAttribute(0x4E);
  f.console.Write("xyz");
  f.console.ClrScr();
  EXPECT_EQ(f.console.CharAt(1, 1), ' ');
  EXPECT_EQ(f.console.AttributeAt(80, 24), 0x4E);
  EXPECT_EQ(f.console.CharAt(1, 25), 'S');
  EXPECT_EQ(f.console.WhereX(), 1);
}

TEST(Console, ExtendedKeysArriveAsZeroThenScanCode) {
  DoorFixture f;
  f.keyboard.Extended(59);
  ASSERT_TRUE(f.console.KeyPressed());
  EXPECT_EQ(f.console.PeekKey(), 0);
  EXPECT_EQ(f.console.ReadKey(), 0);
  EXPECT_TRUE(f.console.KeyPressed());
  EXPECT_EQ(f.console.ReadKey(), 59);
  EXPECT_FALSE(f.console.KeyPressed());
}

TEST(Console, CtrlCIsCtrlBreak) {
  DoorFixture f;
  f.keyboard.Type("\x03");
  try {
    f.console.KeyPressed();
    FAIL() << "no stop";
  } catch (const ProgramExit& stop) {
    EXPECT_EQ(stop.code, 255);
    EXPECT_EQ(stop.sysop_message,
              "Zorbelin: stopped by Ctrl-Break (Ctrl-C) on the sysop's keyboard; the visit was not saved.");
  }
  EXPECT_EQ(f.ScreenRow(1).substr(0, 2), "^C");
  ClearInterrupt();
}

TEST(Console, DelayWaitsOnTheClockAndFlushes) {
  DoorFixture f;
  f.console.Write("x");
  const int before = f.keyboard.presents;
  f.console.Delay(250);
  EXPECT_EQ(f.clock.sleeps, std::vector<int>({250}));
  EXPECT_EQ(f.keyboard.presents, before + 1);
}

}  // namespace
}  // namespace zb::test
