// Telnet callers on real lines: a relay holds every byte for a while in each direction,
// and the caller's terminal (libvterm) answers the door's cursor-position questions
// itself. The character set follows what the terminal shows, not what it calls itself,
// and an answer that comes after the greeting still switches the line, with the screen
// drawn again in the right code. A client that reports a small window hears once what the
// game needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

struct SlowCase {
  const char* name;
  Millis one_way;
  bool utf8_terminal;  // what the terminal shows
  const char* type;    // what the client calls it
  bool late;           // the answers come after the greeting went out
};

void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

const SlowCase kSlowCases[] = {
    {"Utf8XtermAt260MsEachWay", 260ms, true, "xterm", false},
    {"Utf8XtermAt700MsEachWay", 700ms, true, "xterm-256color", true},
    {"Cp437TerminalCalledXtermAt260Ms", 260ms, false, "xterm", false},
    {"Cp437TerminalCalledXtermAt700Ms", 700ms, false, "xterm", true},
    {"Utf8TerminalCalledAnsi", 50ms, true, "ansi", false},
};

class SlowLine : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowLine, TheGreetingReadsRightInTheTerminalsOwnCode) {
  const SlowCase& c = GetParam();
  DoorFolder folder;
  DoorRun run(folder, LineKind::kTelnetSocket);
  run.SetTerminalType(c.type);
  run.SetUtf8Terminal(c.utf8_terminal);
  run.SetOneWayDelay(c.one_way);
  run.Start({"/D1", "/T30", "/C1", "Seppo", "Testaaja", run.PortSwitch()});
  // The question and the line before it, with their ä, as the caller's terminal shows them.
  ASSERT_TRUE(run.WaitUntil([](const CallerTerminal& t) {
    return t.Shows(kAnsiQuestion) && t.Shows("Tämä ohjelma tarvitsee ANSI tuen.");
  })) << Dump(run.Screen());
  // The greeting as the caller reads it last, right above the cursor after the question.
  const int row = run.Screen().Cursor().row;
  EXPECT_EQ(run.Screen().TrimmedRow(row), kAnsiQuestion) << Dump(run.Screen());
  EXPECT_EQ(run.Screen().TrimmedRow(row - 3), "Tämä ohjelma tarvitsee ANSI tuen.") << Dump(run.Screen());
  EXPECT_EQ(run.Screen().TrimmedRow(row - 5), kBanner) << Dump(run.Screen());
  // A late switch writes the greeting again after a line end; in time, it is written once.
  const bool rewritten = run.Received().find("\r\n" + std::string(kBanner)) != std::string::npos;
  if (!c.late) {
    EXPECT_FALSE(rewritten) << "the greeting went out twice though the answers came in time";
  }
  if (c.late && c.utf8_terminal) {
    EXPECT_TRUE(rewritten) << "no repaint after the late switch";
  }
  run.Send("e");
  ASSERT_TRUE(run.WaitForText(kReturning, 15s)) << Dump(run.Screen());
  EXPECT_EQ(run.WaitForExit(15s), 0) << run.SysopLog();
  EXPECT_EQ(run.SysopLog().find("speaks UTF-8") != std::string::npos, c.utf8_terminal) << run.SysopLog();
}

INSTANTIATE_TEST_SUITE_P(Relay, SlowLine, ::testing::ValuesIn(kSlowCases),
                         [](const ::testing::TestParamInfo<SlowCase>& p) { return std::string(p.param.name); });

// The window the client reports: smaller than 80x25, one line before the first game says
// what the game needs and how to repaint; the game itself stays 80x25.
TEST(TelnetWindow, ASmallWindowIsToldBeforeTheFirstGame) {
  ASSERT_TRUE(DoorFolder::HaveWordList());
  const struct {
    int columns, rows;
    bool told;
  } cases[] = {{60, 20, true}, {80, 25, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    DoorFolder folder;
    DoorRun run(folder, LineKind::kTelnetSocket);
    run.SetTerminalType("xterm");
    run.SetUtf8Terminal(true);
    run.SetWindowSize(c.columns, c.rows);
    run.Start({"/D1", "/T30", "/C1", "Seppo", "Testaaja", run.PortSwitch()});
    ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen());
    run.Send("K");
    ASSERT_TRUE(run.WaitForText(kLetterPrompt)) << Dump(run.Screen());
    const std::string line = Cp("Ikkunasi on 60x20; peli tarvitsee 80x25. Suurenna ikkuna ja paina Ctrl-R.");
    const std::size_t at = run.Received().find(Cp("Ikkunasi on "));
    EXPECT_EQ(at != std::string::npos, c.told) << run.Received();
    if (c.told) {
      EXPECT_EQ(run.Received().substr(at, line.size()), line);
      EXPECT_LT(at, run.Received().find(kLetterPrompt)) << "the line came after the game had started";
    }
    run.HangUp();
    EXPECT_EQ(run.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace zb::e2e
