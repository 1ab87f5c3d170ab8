// Callers on UTF-8 terminals: a visit with /U shows what a CP437 caller sees, and a
// telnet client that reports xterm gets UTF-8 without any switch (the UTF-8 Finnish
// letters on both kinds of line: first_guess_e2e.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

// The wall clock stands still, so both visits draw the same word.
const FakeTime kStillClock{"2026-12-23 10:00:00", 1, true};

std::vector<std::string> SocketCaller(const DoorFolder& folder, const std::vector<std::string>& extra) {
  folder.Write("door32.sys", Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", 60, "\n"));
  std::vector<std::string> args{"/D2", folder.PathOf("door32.sys").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

struct Screens {
  ScreenImage question, game_over, farewell;
  std::string sysop;
  std::string received;  // every byte of the visit
};

// One visit: the ANSI answer, one game, no second game; the caller's screen at each stop.
void Visit(bool utf8, Screens& seen) {
  DoorFolder folder;
  DoorRun run(folder, LineKind::kInheritedSocket);
  run.SetUtf8Terminal(utf8);
  run.Start(SocketCaller(folder, utf8 ? std::vector<std::string>{"/U"} : std::vector<std::string>{}), kStillClock);
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen());
  seen.question = ImageOf(run.Screen(), false);
  run.Send("K");
  std::string why;
  ASSERT_TRUE(PlayOneGame(run, why)) << why;
  ASSERT_TRUE(run.WaitForText(kAnotherGame)) << Dump(run.Screen());
  run.Drain(200ms);
  seen.game_over = ImageOf(run.Screen(), false);
  run.Send("e");
  ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen());
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  seen.farewell = ImageOf(run.Screen(), false);
  seen.sysop = run.SysopLog();
  seen.received = run.Received();
}

TEST(Utf8Caller, VisitWithUShowsWhatACp437CallerSees) {
  ASSERT_TRUE(DoorFolder::HaveWordList());
  Screens cp437, utf8;
  ASSERT_NO_FATAL_FAILURE(Visit(false, cp437));
  ASSERT_NO_FATAL_FAILURE(Visit(true, utf8));
  EXPECT_EQ(FirstDifference(utf8.question, cp437.question), "") << "at the ANSI question";
  EXPECT_EQ(FirstDifference(utf8.game_over, cp437.game_over), "") << "after the game";
  EXPECT_EQ(FirstDifference(utf8.farewell, cp437.farewell), "") << "at the farewell";
  // Byte for byte the same visit, each byte from 80 hex up as its glyph.
  EXPECT_TRUE(utf8.received == Utf8FromCp437(cp437.received)) << "the UTF-8 visit is not the CP437 visit translated";
  EXPECT_NE(utf8.sysop.find("UTF-8"), std::string::npos) << "the sysop was not told: " << utf8.sysop;
  EXPECT_EQ(cp437.sysop.find("UTF-8"), std::string::npos) << cp437.sysop;
}

// A telnet client that reports xterm gets UTF-8; one that reports a BBS terminal, or
// /U0 with xterm, keeps code page 437.
TEST(Utf8Caller, TelnetTerminalTypeChoosesTheCharacterSet) {
  struct Case {
    const char* type;
    std::vector<std::string> extra;
    bool utf8;
  };
  const Case cases[] = {
      {"xterm", {}, true},
      {"syncterm", {}, false},
      {"xterm", {"/U0"}, false},
  };
  for (const Case& c : cases) {
    DoorFolder folder;
    DoorRun run(folder, LineKind::kTelnetSocket);
    run.SetTerminalType(c.type);
    run.SetUtf8Terminal(c.utf8);
    std::vector<std::string> args{"/D1", "/T30", "/C1", "Seppo", "Testaaja", run.PortSwitch()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    run.Start(args);
    ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << c.type << Dump(run.Screen());
    EXPECT_TRUE(run.Screen().Shows("Tämä ohjelma tarvitsee ANSI tuen.")) << c.type << Dump(run.Screen());
    run.Send("e");
    ASSERT_TRUE(run.WaitForText(kReturning)) << c.type << Dump(run.Screen());
    EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
    EXPECT_EQ(run.SysopLog().find("UTF-8") != std::string::npos, c.utf8) << c.type << ": " << run.SysopLog();
  }
}

}  // namespace
}  // namespace zb::e2e
