// The status line on row 25: its exact cells, the fitting of its fields, and that it
// stays off the caller's line and out of the program's window.
#include <gtest/gtest.h>

#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "platform/cp437.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

std::string Spaces(std::size_t n) { return std::string(n, ' '); }

struct StatusCase {
  const char* name;
  const char* title;        // UTF-8
  const char* status_name;  // UTF-8
  const char* minutes;
  // The four fields and three bars add up to the row: 26 title + 3 + 6 minutes + 3 + 22 name + 3 +
  // 17 for the closing text = 80.
  std::string row25;  // UTF-8, exactly 80 glyphs
};

class StatusLineTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTable, Row25) {
  const StatusCase& c = GetParam();
  DoorFixture f;
  f.Remote('A');
  // Converted to CP437 so that one glyph is one byte when the field is fitted: the name with its
  // two ä is 17 bytes here and gets 5 blanks to reach 22, where its 19 UTF-8 bytes would get only
  // 3.
  f.door.title_text = Cp437(c.title);
  f.door.status_name = Cp437(c.status_name);
  f.door.minutes_left_text = c.minutes;
  Fgotoxy(f.door, 7, 3);
  Fcolor(f.door, 14, 1);
  f.line.sent.clear();

  StatusLinePreparation(f.door);

  EXPECT_EQ(f.ScreenRow(25), c.row25);
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(f.console.AttributeAt(column, 25), 0x1F) << "column " << column;
  }
  // Nothing went to the caller and the colours are untouched.
  EXPECT_EQ(Hex(f.line.sent), "");
  // The bar is drawn in 0x1F, so a console attribute still at 0x1E (background 1, foreground 14)
  // shows that the drawing did not leave its colour behind.
  EXPECT_EQ(f.console.Attribute(), 0x1E);
  EXPECT_EQ(f.door.current_foreground, 14);
}

// Three glyphs on the screen but five bytes, since U+2502 takes three bytes in UTF-8; widths count
// 3 for it, byte offsets 5.
const std::string kBar = " \u2502 ";

INSTANTIATE_TEST_SUITE_P(Cases, StatusLineTable,
                         ::testing::Values(StatusCase{"GameTitle45Minutes", "ZORBELIN 1.04", "Matti Meikäläinen", "45",
                                                      "ZORBELIN 1.04" + Spaces(13) + kBar + "45    " + kBar +
                                                          "Matti Meikäläinen" + Spaces(5) + kBar + "Using Quelvon 2.0"},
                                           StatusCase{"LongTitleAndNameAreCut", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                                                      "Abcdefghijklmnopqrstuvw", "65535",
                                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + kBar + "65535 " + kBar +
                                                          "Abcdefghijklmnopqrstuv" + kBar + "Using Quelvon 2.0"},
                                           StatusCase{"EmptyFields", "", "", "",
                                                      Spaces(26) + kBar + Spaces(6) + kBar + Spaces(22) + kBar +
                                                          "Using Quelvon 2.0"}),
                         [](const ::testing::TestParamInfo<StatusCase>& p) { return std::string(p.param.name); });

TEST(StatusLine, TheFieldsAreFittedInTheRecord) {
  DoorFixture f;
  f.door.title_text = "ZORBELIN 1.04";
  f.door.status_name = std::string(23, 'n');
  f.door.minutes_left_text = "45";
  // The call writes the fitted text back into the door: 13 characters are padded to 26, 23 are cut
  // to 22 and 2 are padded to 6.
  StatusLinePreparation(f.door);
  EXPECT_EQ(f.door.title_text, "ZORBELIN 1.04" + Spaces(13));
  EXPECT_EQ(f.door.status_name, std::string(22, 'n'));
  EXPECT_EQ(f.door.minutes_left_text, "45    ");
}

TEST(StatusLine, TheProgramsWindowNeverReachesRow25) {
  DoorFixture f;
  f.door.title_text = "T";
  StatusLinePreparation(f.door);
  const std::string before = f.ScreenRow(25);
  Fgotoxy(f.door, 1, 24);
  for (int i = 0; i < 30; ++i) Fwriteln(f.door, "scrolling text that fills the window");
  Fclrscr(f.door);
  Fgotoxy(f.door, 1, 25);  // outside the window: ignored
  Fwrite(f.door, "x");
  EXPECT_EQ(f.ScreenRow(25), before);
  // The clear left the cursor at the window's home and the move to row 25 changed nothing, so the
  // x lands at 1,1.
  EXPECT_EQ(f.console.CharAt(1, 1), 'x');
}

TEST(StatusLine, AMinuteTickRedrawsItWithoutMovingTheCursor) {
  DoorFixture f;
  f.door.title_text = "T";
  f.door.minutes_left_text = "45";
  f.clock.SetMinute(30);
  // The start records minute 30 as the last one seen, so it has to follow SetMinute; the two
  // minutes added below then turn 45 into 43.
  TimeAccountingStart(f.door);
  StatusLinePreparation(f.door);
  Fgotoxy(f.door, 9, 4);
  f.clock.now_ms += 2 * 60000;
  MinuteTick(f.door);
  EXPECT_EQ(f.ScreenRow(25).substr(26 + 5, 6), "43    ");  // after the title and " │ " (5 bytes in UTF-8)
  EXPECT_EQ(f.console.WhereX(), 9);
  EXPECT_EQ(f.console.WhereY(), 4);
}

TEST(StatusLine, AShortLineStillFillsTheWholeRow) {
  // Drawn before the fields are fitted: the rest of the row is blank bar, not old cells.
  DoorFixture f;
  for (int column = 1; column <= 80; ++column) f.console.PutCell(column, 25, 'x', 0x07);
  f.door.title_text = "T";
  f.door.status_name = "N";
  f.door.minutes_left_text = "5";
  DrawStatusLine(f.door);
  const std::string expected = "T" + kBar + "5" + kBar + "N" + kBar + "Using Quelvon 2.0";
  // Glyphs, not bytes: three one-character fields, three bars of 3 and the 17 of the closing text
  // use 29 columns, leaving 51 blanks.
  EXPECT_EQ(f.ScreenRow(25), expected + Spaces(80 - 1 - 1 - 1 - 9 - 17));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(f.console.AttributeAt(column, 25), 0x1F);
}

}  // namespace
}  // namespace zb::test
