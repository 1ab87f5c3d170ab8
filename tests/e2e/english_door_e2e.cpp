// The installed English door folder played by a caller who reads no Finnish: the real
// program with its catalogue and word list, from the ANSI question to the farewell.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

// Words of the Finnish screens that must not reach an English caller.
const char* const kFinnish[] = {"Paina", "Sinulla", "peli", "Käyt", "Yritykset", "Uusi", "Palataan", "Onko"};

void ExpectNoFinnish(const CallerTerminal& screen, const char* where) {
  for (int row = 1; row <= CallerTerminal::kRows; ++row) {
    for (const char* word : kFinnish) {
      EXPECT_EQ(screen.TrimmedRow(row).find(word), std::string::npos) << where << ": " << word << Dump(screen);
    }
  }
}

TEST(EnglishDoor, ACallerPlaysAWholeVisitInEnglish) {
  if (!DoorFolder::HaveEnglishDoor()) GTEST_SKIP() << "no English door folder (wamerican not installed)";
  DoorFolder folder;
  folder.CopyEnglishDoor();
  DoorRun run(folder, LineKind::kStdioPty);
  run.Start({"/D1", "/T30", "/C1", "Alice", run.PortSwitch()});
  ASSERT_TRUE(run.WaitForText("Do you have ANSI support (Y/n) ?")) << Dump(run.Screen()) << run.SysopLog();
  run.Send("Y");
  ASSERT_TRUE(run.WaitForText("Press a letter")) << Dump(run.Screen()) << run.SysopLog();
  ExpectNoFinnish(run.Screen(), "play screen");
  EXPECT_TRUE(run.Screen().Shows("Misses:")) << Dump(run.Screen());

  // Every letter A-Z in turn until the game ends, each waited for on the used letters.
  std::string used = "Used: ";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    used.push_back(letter);
    run.Send(std::string(1, letter));
    ASSERT_TRUE(run.WaitUntil([&](const CallerTerminal& t) {
      return t.Shows("Play again (Y/n) ?") || t.Row(5).find(used) != std::string::npos;
    })) << Dump(run.Screen());
    const CallerTerminal& t = run.Screen();
    if (t.Row(2).find("∙") == std::string::npos || t.Row(1).find("Misses:    *****") != std::string::npos) break;
  }
  ASSERT_TRUE(run.WaitUntil([](const CallerTerminal& t) { return t.Shows("Play again (Y/n) ?"); }, 15s))
      << Dump(run.Screen());
  EXPECT_TRUE(run.Screen().Shows("BEST PLAYERS")) << Dump(run.Screen());
  ExpectNoFinnish(run.Screen(), "best players");
  run.Send("n");
  ASSERT_TRUE(run.WaitForText("Returning to the bulletin board system")) << Dump(run.Screen());
  EXPECT_TRUE(run.Screen().Shows("Hangman for bulletin boards")) << Dump(run.Screen());
  ExpectNoFinnish(run.Screen(), "farewell");
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  EXPECT_EQ(run.SysopLog().find("catalogue"), std::string::npos) << run.SysopLog();
}

// Line 8 naming a file that is not there: the visit runs in Finnish and the sysop is told
// why, once on the screen's side and once in the visit log.
TEST(EnglishDoor, ACatalogueThatCannotBeReadLeavesTheVisitInFinnish) {
  DoorFolder folder;
  folder.Write("zorbeln.cfg", "Asetukset\r\n3\r\n\r\nzorbeln.ans\r\n\r\nzorbeln.asc\r\n\r\npuuttuu.po\r\n");
  DoorRun run(folder, LineKind::kStdioPty);
  run.Start({"/D1", "/T30", "/C1", "Alice", run.PortSwitch()});
  ASSERT_TRUE(run.WaitForText("Onko sinulla ANSI-tuki (K/e tai Y/n) ?")) << Dump(run.Screen()) << run.SysopLog();
  run.Send("e");
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  const std::string note =
      "the text catalogue \"puuttuu.po\" on line 8 of zorbeln.cfg cannot be read (No such file or directory); the "
      "door speaks the built-in Finnish";
  EXPECT_NE(run.SysopLog().find(note), std::string::npos) << run.SysopLog();
  const std::string log = folder.Read("zorbeln.log").value_or("");
  EXPECT_NE(log.find(" event=catalogue catalogue=\"puuttuu.po\" problem=\"the file cannot be read (No such file or "
                     "directory); every text is the built-in Finnish\"\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace zb::e2e
