// The local console: window, cursor, writes, wrap and scroll, keys.
#include "door/console.hpp"

#include <gtest/gtest.h>

#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

// A row takes 160 bytes, two for each of 80 columns. Column 3 of row 2 therefore starts at 1 * 160
// + 2 * 2 = 164, with its attribute in the byte after it.
TEST(Console, CellLayoutIsCharacterThenAttribute) {
  DoorFixture f;
  f.console.SetAttribute(0x1F);
  f.console.GotoXY(3, 2);
  f.console.Write("Q");
  EXPECT_EQ(f.console.Video()[160 + 4], 'Q');
  EXPECT_EQ(f.console.Video()[160 + 5], 0x1F);
}

// The position is checked once, after three bad moves, so each of them must leave the cursor at
// 10,5. Row 25 exists on the screen but lies below this 24-row window.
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
  // The backspace takes the cursor back to column 2, so the c lands on the b.
  f.console.Write("ab\bc");
  EXPECT_EQ(f.ScreenRow(1).substr(0, 2), "ac");
  // CR returns to column 1, where X replaces the a. LF then moves down only and keeps the column,
  // which leaves the cursor at column 2 of row 2.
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
  // The wrap comes with the 80th character and does not wait for an 81st, so the cursor already
  // stands on the fresh bottom row and the dashes have moved up to row 23.
  EXPECT_EQ(f.console.WhereY(), 24);
  EXPECT_EQ(f.console.WhereX(), 1);
  EXPECT_EQ(f.ScreenRow(23), std::string(80, '-'));
  EXPECT_EQ(f.ScreenRow(1).substr(0, 5), "     ");  // "first" scrolled away
  EXPECT_EQ(f.console.CharAt(1, 25), 'S');
}

// A scroll moves the window's rows up by one and blanks its new bottom row with the
// current attribute; cells outside the window stay.
TEST(Console, ScrollBlanksTheNewBottomRowOfTheWindowOnly) {
  const struct {
    const char* label;
    int x1, y1, x2, y2;
  } windows[] = {
      {"the program's rows", 1, 1, 80, 24},
      {"the whole screen", 1, 1, 80, 25},
      {"a window inside the screen", 11, 5, 30, 10},
      {"a window of one row", 5, 7, 20, 7},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.label);
    DoorFixture f;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) f.console.PutCell(column, row, '#', 0x02);
    f.console.Window(w.x1, w.y1, w.x2, w.y2);
    const int width = w.x2 - w.x1 + 1;
    const int height = w.y2 - w.y1 + 1;
    f.console.SetAttribute(0x1E);
    // Cursor positions count from the window's corner: in the window 11,5 to 30,10 the height is
    // 6, and 1,6 means screen column 11, row 10.
    f.console.GotoXY(1, height);
    // The capital B marks the last column, proving that the cell which triggered the wrap moved up
    // with its row.
    f.console.Write(std::string(static_cast<std::size_t>(width - 1), 'b') + "B");  // the wrap scrolls
    // Changing the attribute after the scroll shows when the row was blanked: its blanks must keep
    // 0x1E, and only the n may carry 0x4F.
    f.console.SetAttribute(0x4F);
    f.console.Write("n");
    for (int column = w.x1; column <= w.x2; ++column) {
      const bool first = column == w.x1;
      EXPECT_EQ(f.console.CharAt(column, w.y2), first ? 'n' : ' ') << "column " << column;
      EXPECT_EQ(f.console.AttributeAt(column, w.y2), first ? 0x4F : 0x1E) << "column " << column;
      // In a one-row window the written text scrolls out entirely, and the row above belongs to
      // the outside, which is checked below.
      if (height > 1) {
        EXPECT_EQ(f.console.CharAt(column, w.y2 - 1), column == w.x2 ? 'B' : 'b') << "column " << column;
      }
    }
    for (const auto& [column, row] :
         {std::pair{w.x1 - 1, w.y2}, std::pair{w.x2 + 1, w.y2}, std::pair{w.x1, w.y1 - 1}, std::pair{w.x1, w.y2 + 1}}) {
      // Neighbours beyond the screen edge have no cell to check; for the whole-screen window that
      // skips all four.
      if (column < 1 || column > 80 || row < 1 || row > 25) continue;
      EXPECT_EQ(f.console.CharAt(column, row), '#') << "outside the window at " << column << "," << row;
      EXPECT_EQ(f.console.AttributeAt(column, row), 0x02) << "outside the window at " << column << "," << row;
    }
  }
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
  // Peeking must not consume the zero, and after the zero is read the scan code still counts as a
  // waiting key.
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
              "Zorbelin: stopped by Ctrl-Break (Ctrl-C) on the sysop's keyboard; the games played so far are saved.");
  }
  EXPECT_EQ(f.ScreenRow(1).substr(0, 2), "^C");
  ClearInterrupt();
}

TEST(Console, DelayWaitsOnTheClockAndFlushes) {
  DoorFixture f;
  f.console.Write("x");
  // Counted after the write, so only what Delay itself presents is measured.
  const int before = f.keyboard.presents;
  f.console.Delay(250);
  EXPECT_EQ(f.clock.sleeps, std::vector<int>({250}));
  EXPECT_EQ(f.keyboard.presents, before + 1);
}

}  // namespace
}  // namespace zb::test
