// What a caller on an xterm-like terminal meets: screens that start at the top after a
// clear, and in the chat a Backspace that sends DEL and an ESC key that ends it (cursor
// keys at the letter prompt: first_guess_e2e.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/tmux_console.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

const FakeTime kFastClock{"2026-12-23 10:00:00", 10};

std::vector<std::string> SocketCaller(const DoorFolder& folder, int minutes) {
  folder.Write("door32.sys", Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", minutes, "\n"));
  return {"/D2", folder.PathOf("door32.sys").string()};
}

// The terminal leaves the cursor where it was on ESC[2J; the best-players list after a
// game still begins on the first row, as on the sysop's screen.
TEST(CallerScreen, BestPlayersListStartsOnTheFirstRowAfterAGame) {
  ASSERT_TRUE(DoorFolder::HaveWordList());
  DoorFolder folder;
  DoorRun run(folder, LineKind::kInheritedSocket);
  run.Start(SocketCaller(folder, 60), kFastClock);
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen());
  run.Send("K");
  std::string why;
  ASSERT_TRUE(PlayOneGame(run, why)) << why;
  ASSERT_TRUE(run.WaitForText(kAnotherGame)) << Dump(run.Screen());
  EXPECT_EQ(run.Screen().RowOf("PARHAAT PELAAJAT"), 1) << Dump(run.Screen());
  EXPECT_EQ(run.Screen().ColumnOf(1, "    PARHAAT PELAAJAT"), 1) << Dump(run.Screen());
  run.Send("e");
  ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen());
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  // The BBS menu after the door does not inherit the farewell's last colour.
  const std::string& got = run.Received();
  EXPECT_EQ(got.substr(got.size() - std::min<std::size_t>(got.size(), 4)), "\x1b[0m");

  // The ANSI bulletin shown by the BBS where its menu left the cursor starts at the top too.
  const auto bulletin = folder.Read("zorbeln.ans");
  ASSERT_TRUE(bulletin.has_value());
  CallerTerminal shown;
  shown.FeedCp437("BBS menu\r\n\x1b[12;30HValinta: ");
  shown.FeedCp437(*bulletin);
  EXPECT_EQ(shown.RowOf("PARHAAT PELAAJAT"), 3) << Dump(shown);
}

// In the chat the caller's Backspace (DEL) erases, an arrow key neither shows nor ends the
// chat, and the ESC key alone ends it.
TEST(CallerScreen, ChatTakesDelAsBackspaceAndEndsOnTheEscKeyOnly) {
  ASSERT_TRUE(DoorFolder::HaveWordList());
  DoorFolder folder;
  DoorRun line(folder, LineKind::kLoopbackTcp);
  TmuxConsole console(folder);
  std::string why;
  ASSERT_TRUE(ConsoleVisitAtTheLetterPrompt(console, line, why)) << why;
  const ScreenImage caller_game = ImageOf(line.Screen(), true);

  console.Key("F1");
  ASSERT_TRUE(line.WaitForText("Quelvon Primitive Chatter")) << Dump(line.Screen());
  line.Send("ab\x7f");
  line.Send("c\x1b[A\x1bOB");
  line.Send("d");
  ASSERT_TRUE(line.WaitForText("acd")) << Dump(line.Screen());
  ASSERT_TRUE(console.WaitForText(line, "acd")) << Dump(*console.Screen());
  const auto local = console.Screen();
  const int row = local->RowOf("acd");
  EXPECT_EQ(local->TrimmedRow(row), "acd") << "an arrow key showed in the chat" << Dump(*local);

  line.Send("\x1b");
  const bool back = line.WaitUntil([&](const CallerTerminal& t) { return ImageOf(t, true) == caller_game; });
  EXPECT_TRUE(back) << "the caller's ESC did not end the chat: "
                    << FirstDifference(ImageOf(line.Screen(), true), caller_game) << Dump(line.Screen());
  line.HangUp();
  EXPECT_TRUE(console.WaitForExit(line));
}

}  // namespace
}  // namespace zb::e2e
