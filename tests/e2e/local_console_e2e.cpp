// The sysop's console in a terminal: the status line on row 25 counting the caller's
// minutes down, and the F1 chat with the caller.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/tmux_console.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Row 25 for the game's title, the minutes left and the caller's name.
std::string StatusLine(const std::string& minutes, const std::string& name) {
  return Padded("ZORBELIN 1.04", 26) + " │ " + Padded(minutes, 6) + " │ " + Padded(name, 22) + " │ Using Quelvon 2.0";
}

TEST(SysopConsole, StatusLineShowsTheCallerAndCountsTheMinutesDown) {
  DoorFolder folder;
  DoorRun line(folder, LineKind::kLoopbackTcp);
  TmuxConsole console(folder);
  // A minute every two seconds.
  console.Start({"/D1", "/T60", "/C1", "Seppo", "Testaaja", line.PortSwitch()}, FakeTime{"2026-12-23 10:00:00", 30});
  for (const int minutes : {60, 59, 58}) {
    const std::string expected = StatusLine(std::to_string(minutes), "Seppo Testaaja");
    EXPECT_TRUE(console.WaitUntil(line, [&](const CallerTerminal& t) { return t.Row(25) == expected; }))
        << "row 25 is '" << console.Screen()->Row(25) << "', expected '" << expected << "'";
  }
  const auto screen = console.Screen();
  for (const int column : {1, 28, 80}) {
    EXPECT_EQ(screen->Colours(column, 25), (PcColours{15, 1})) << "column " << column;
  }
  EXPECT_TRUE(screen->Shows(kAnsiQuestion)) << Dump(*screen);
  // None of it reaches the caller.
  EXPECT_TRUE(line.WaitForText(kAnsiQuestion)) << Dump(line.Screen());
  EXPECT_EQ(line.Received().find(Cp("Using Quelvon")), std::string::npos);

  line.Send("e");
  EXPECT_TRUE(line.WaitForText(kReturning)) << Dump(line.Screen());
  EXPECT_TRUE(console.WaitForExit(line));
  EXPECT_EQ(console.ExitCode(), 0);
}

// Run type 0: the whole visit on the console, nobody on a line.
TEST(SysopConsole, LocalVisitRunsOnTheConsoleAlone) {
  DoorFolder folder;
  TmuxConsole console(folder);
  console.Start({"/D0", "/T0"}, std::nullopt);
  const auto shows = [](const char* text) { return [text](const CallerTerminal& t) { return t.Shows(text); }; };
  ASSERT_TRUE(console.WaitUntil(shows(kAnsiQuestion))) << Dump(*console.Screen());
  // No minutes from the BBS: the count is in effect unlimited.
  EXPECT_EQ(console.Screen()->Row(25), StatusLine("65535", "Local User"));
  console.Type("K");
  ASSERT_TRUE(console.WaitUntil(shows(kFarewell))) << Dump(*console.Screen());
  EXPECT_TRUE(console.Screen()->Shows(kZeroMinutes));
  ASSERT_TRUE(console.WaitForExit());
  EXPECT_EQ(console.ExitCode(), 0);
  EXPECT_TRUE(folder.Read("zorbeln.usr").has_value());
}

TEST(SysopConsole, F1OpensTheChatAndEscBringsTheGameBack) {
  ASSERT_TRUE(DoorFolder::HaveWordList()) << "the build made no word list " << ZORBELIN_WORD_LIST;
  DoorFolder folder;
  DoorRun line(folder, LineKind::kLoopbackTcp);
  TmuxConsole console(folder);
  std::string why;
  ASSERT_TRUE(ConsoleVisitAtTheLetterPrompt(console, line, why)) << why;
  const ScreenImage caller_game = ImageOf(line.Screen(), true);
  const ScreenImage console_game = ImageOf(*console.Screen(), true);

  console.Key("F1");
  const char* heading = "Quelvon Primitive Chatter";
  ASSERT_TRUE(line.WaitForText(heading)) << Dump(line.Screen());
  ASSERT_TRUE(console.WaitForText(line, heading)) << Dump(*console.Screen());
  const std::string title = "ESC palaa takaisin: ZORBELIN 1.04";
  const std::string left = "Aikaa jäljellä:a day, a hour and a minute.";
  const std::string rule(60, '-');
  const auto local = console.Screen();
  const CallerTerminal* sides[] = {&line.Screen(), local.get()};
  for (const CallerTerminal* side : sides) {
    const int row = side->RowOf(heading);
    EXPECT_EQ(side->TrimmedRow(row + 1), title) << Dump(*side);
    EXPECT_EQ(side->TrimmedRow(row + 2), left) << Dump(*side);
    EXPECT_EQ(side->TrimmedRow(row + 3), rule) << Dump(*side);
  }

  // The sysop types, then the caller answers: both show on both screens, each in its colour.
  console.Type("moi");
  ASSERT_TRUE(line.WaitForText("moi")) << Dump(line.Screen());
  line.Send("hei");
  ASSERT_TRUE(line.WaitForText("moihei")) << Dump(line.Screen());
  ASSERT_TRUE(console.WaitForText(line, "moihei")) << Dump(*console.Screen());
  const int row = line.Screen().RowOf("moihei");
  const int col = line.Screen().ColumnOf(row, "moihei");
  EXPECT_EQ(line.Screen().Colours(col, row), (PcColours{11, 0})) << "the sysop's keys are light cyan";
  EXPECT_EQ(line.Screen().Colours(col + 3, row), (PcColours{3, 0})) << "the caller's keys are cyan";

  console.Key("Escape");
  const bool caller_back = line.WaitUntil([&](const CallerTerminal& t) { return ImageOf(t, true) == caller_game; });
  EXPECT_TRUE(caller_back) << FirstDifference(ImageOf(line.Screen(), true), caller_game) << Dump(line.Screen());
  const bool console_back =
      console.WaitUntil(line, [&](const CallerTerminal& t) { return ImageOf(t, true) == console_game; });
  EXPECT_TRUE(console_back) << FirstDifference(ImageOf(*console.Screen(), true), console_game)
                            << Dump(*console.Screen());
  EXPECT_EQ(console.Screen()->Row(25), StatusLine("1501", "Seppo Testaaja"));

  line.HangUp();
  EXPECT_TRUE(console.WaitForExit(line));
  EXPECT_EQ(console.ExitCode(), 0);
}

// After a hang-up the error exit's line stands on row 1 of the last screen; printed again
// on the sysop's 80x25 terminal it must stay in sight, the status line below it.
TEST(SysopConsole, LastScreenAfterAHangUpKeepsTheErrorLineInSight) {
  ASSERT_TRUE(DoorFolder::HaveWordList()) << "the build made no word list " << ZORBELIN_WORD_LIST;
  DoorFolder folder;
  DoorRun line(folder, LineKind::kLoopbackTcp);
  TmuxConsole console(folder);
  console.Start({"/D1", "/T60", "/C1", "Seppo", "Testaaja", line.PortSwitch()}, FakeTime{"2026-12-23 10:00:00", 1});
  ASSERT_TRUE(ReachTheLetterPrompt(line)) << Dump(line.Screen());
  line.HangUp();
  ASSERT_TRUE(console.WaitForExit(line));
  EXPECT_EQ(console.ExitCode(), 0);
  const auto screen = console.Screen();
  EXPECT_EQ(screen->TrimmedRow(1), "Error 1:No carrier detected.") << Dump(*screen);
  EXPECT_EQ(screen->Row(2), StatusLine("60", "Seppo Testaaja")) << Dump(*screen);
}

}  // namespace
}  // namespace zb::e2e
