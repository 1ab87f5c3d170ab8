// Snapshots and the repaint on both screens. The caller's side is checked by replaying
// the bytes sent on a small ANSI screen of 80x24 cells.
#include <gtest/gtest.h>

#include <array>

#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

// The caller's terminal as far as the door drives it: ESC[2J (the cursor stays), ESC[H,
// ESC[row;colH, the colour
// sequences ESC[0;3f;4bm / ESC[1;3f;4bm, and printable bytes with wrap at column 80.
struct RemoteScreen {
  struct Cell {
    char ch = ' ';
    std::uint8_t attribute = 0x07;
  };
  std::array<std::array<Cell, 80>, 24> cells{};
  int x = 0, y = 0;
  std::uint8_t attribute = 0x07;

  // ANSI numbers its colours with red as bit 0 and blue as bit 2, the PC the other way round, so 1
  // and 4 swap, as do 3 and 6. Takes '0' to '7'.
  static int PcColor(char ansi_digit) {
    static const int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPc[ansi_digit - '0'];
  }

  // A byte outside a sequence fills one cell, control bytes included, so a stray CR or BEL shows
  // up in the cells. Returns nothing because the ASSERT_ macros need a void function; one that
  // fails leaves the replay, not the calling test.
  void Replay(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != '\x1B') {
        cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = {bytes[i], attribute};
        // In the last row the cursor wraps to the start of the same row; scrolling is not
        // modelled.
        if (++x == 80) {
          x = 0;
          if (y < 23) ++y;
        }
        continue;
      }
      const std::size_t end = bytes.find_first_of("JHm", i);
      ASSERT_NE(end, std::string::npos);
      // Skips ESC and '[' and stops before the final letter, so ESC[9;17H leaves "9;17".
      const std::string body = bytes.substr(i + 2, end - i - 2);
      if (bytes[end] == 'J') {
        for (auto& row : cells) row.fill({' ', attribute});
      } else if (bytes[end] == 'H' && body.empty()) {
        x = y = 0;
      } else if (bytes[end] == 'H') {
        // stoi stops at the semicolon, so "9;17" gives y 8 and, from the part after it, x 16.
        y = std::stoi(body) - 1;
        x = std::stoi(body.substr(body.find(';') + 1)) - 1;
      } else {
        ASSERT_EQ(body.size(), 7u) << body;
        // The fixed length puts the bold flag at 0 and the colour digits at 3 and 6. "1;33;44"
        // becomes 6 + 8 = 14 on background 1, which is attribute 0x1E.
        const int fg = PcColor(body[3]) + (body[0] == '1' ? 8 : 0);
        attribute = static_cast<std::uint8_t>(PcColor(body[6]) * 16 + fg);
      }
      i = end;
    }
  }
};

// A screen with every column and row different: characters and colours of all kinds.
void PaintPattern(DoorFixture& f) {
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Stays within '!' to 'z', so no cell is a blank or a control byte, and a lost cell can't
      // pass for a cleared one.
      const auto ch = static_cast<std::uint8_t>('!' + (row * 7 + column) % 90);
      const auto attribute = static_cast<std::uint8_t>(((row + column / 10) % 8) * 16 + (column + row) % 16);
      f.console.PutCell(column, row, ch, attribute);
    }
  }
}

TEST(Repaint, RedrawsBothScreensButLeavesTheLastCellBlank) {
  DoorFixture f;
  f.Remote('A');
  f.console.Window(1, 1, 80, 24);
  PaintPattern(f);
  f.console.PutCell(80, 25, '#', 0x1F);  // row 25 is never in a snapshot
  f.console.GotoXY(17, 9);
  const VideoMemory before = f.console.Video();
  TakeSnapshot(f.door, 2);
  PaintPattern(f);
  Fclrscr(f.door);  // the snapshot, not the live screen, is what comes back
  f.console.GotoXY(17, 9);
  // Drops the bytes of the clear, so the replay judges what Repaint sent by itself.
  f.line.sent.clear();

  Repaint(f.door, 2);

  RemoteScreen remote;
  remote.Replay(f.line.sent);
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Printing in the last column of row 24 can scroll a 24-row terminal, so that cell is
      // expected to be blank on both sides.
      const bool last = row == 24 && column == 80;
      // A cell is two bytes, character then attribute, and a row is 160: column 17 of row 9 starts
      // at 8 * 160 + 32 = 1312.
      const std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
      const char ch = last ? ' ' : static_cast<char>(before[at]);
      const auto& cell = remote.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      ASSERT_EQ(f.console.CharAt(column, row), static_cast<std::uint8_t>(ch)) << column << "," << row;
      ASSERT_EQ(cell.ch, ch) << column << "," << row;
      if (!last) {
        ASSERT_EQ(f.console.AttributeAt(column, row), before[at + 1]) << column << "," << row;
        ASSERT_EQ(cell.attribute, before[at + 1]) << column << "," << row;
      }
    }
  }
  EXPECT_EQ(f.console.CharAt(80, 25), '#');
  // The colours left are those of the last cell.
  const std::uint8_t last_attribute = before[23 * 160 + 79 * 2 + 1];
  EXPECT_EQ(f.door.current_foreground, last_attribute % 16);
  EXPECT_EQ(f.door.current_background, last_attribute / 16);
  // The cursor is back on both sides.
  EXPECT_EQ(f.console.WhereX(), 17);
  EXPECT_EQ(f.console.WhereY(), 9);
  EXPECT_EQ(remote.x, 16);
  EXPECT_EQ(remote.y, 8);
  EXPECT_EQ(f.line.sent.substr(f.line.sent.size() - 7), "\x1B[9;17H");
}

TEST(Repaint, ControlBytesInCellsStayCellsAndReachTheCallerAsQuestionMarks) {
  DoorFixture f;
  f.Remote('A');
  f.console.Window(1, 1, 80, 24);
  // Sixteen bytes for columns 10 to 25: a window title sequence ended by BEL, an erase-screen
  // sequence, then CR, LF, BS and DEL. A terminal would act on them if they were sent as they
  // stand.
  const std::string name = "\x1B]2;...\x07\x1B[2J\r\n\x08\x7F";
  for (std::size_t i = 0; i < name.size(); ++i)
    f.console.PutCell(10 + static_cast<int>(i), 3, static_cast<std::uint8_t>(name[i]), 0x02);
  f.console.PutCell(45, 3, '9', 0x0A);
  TakeSnapshot(f.door, 2);
  f.line.sent.clear();

  Repaint(f.door, 2);

  for (std::size_t i = 0; i < name.size(); ++i)
    EXPECT_EQ(f.console.CharAt(10 + static_cast<int>(i), 3), static_cast<std::uint8_t>(name[i])) << i;
  EXPECT_EQ(f.console.CharAt(45, 3), '9');
  EXPECT_EQ(f.console.CharAt(1, 4), ' ');
  // ESC is let through because Repaint's own sequences need it; that the ESC bytes from the cells
  // were replaced is checked by the row comparison below.
  for (const char c : f.line.sent) {
    const auto b = static_cast<std::uint8_t>(c);
    EXPECT_TRUE(b == 0x1B || (b >= 0x20 && b != 0x7F)) << "control byte " << static_cast<int>(b) << " sent";
  }
  RemoteScreen remote;
  remote.Replay(f.line.sent);
  std::string row;
  for (int column = 10; column <= 25; ++column) row += remote.cells[2][static_cast<std::size_t>(column - 1)].ch;
  EXPECT_EQ(row, "?]2;...??[2J????");
  EXPECT_EQ(remote.cells[2][44].ch, '9');
}

TEST(Snapshots, NumbersOutsideOneToFiveAreIgnored) {
  DoorFixture f;
  f.Remote('A');
  Fwrite(f.door, "kept");
  for (const int number : {0, 6, -1}) {
    TakeSnapshot(f.door, number);
    Repaint(f.door, number);
  }
  EXPECT_EQ(f.line.sent, "kept");
  EXPECT_EQ(f.ScreenRow(1).substr(0, 4), "kept");
}

TEST(Snapshots, EachNumberHasItsOwnBuffer) {
  DoorFixture f;
  f.console.Window(1, 1, 80, 24);
  Fwrite(f.door, "one");
  TakeSnapshot(f.door, 1);
  Fclrscr(f.door);
  Fwrite(f.door, "two");
  TakeSnapshot(f.door, 2);
  // Snapshot 2 was taken in between, so "one" coming back shows that it did not overwrite the
  // first buffer.
  Repaint(f.door, 1);
  EXPECT_EQ(f.ScreenRow(1).substr(0, 3), "one");
  Repaint(f.door, 2);
  EXPECT_EQ(f.ScreenRow(1).substr(0, 3), "two");
}

}  // namespace
}  // namespace zb::test
