// The watchdogs seen from the caller's telnet line: hang-up, time up and an idle caller
// end the visit with exit code 0, and the game they cut off stays paid for and earns
// nothing; the caller's Ctrl-R repaints the screen from the sysop's copy.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

const FakeTime kNormalPace{"2026-12-23 10:00:00", 10};

std::vector<std::string> CommandLineCaller(const DoorRun& run, int minutes) {
  return {"/D1", "/T" + std::to_string(minutes), "/C1", "Seppo", "Testaaja", run.PortSwitch()};
}

// A first visit that ends normally (no minutes, so no game), leaving the caller in the
// register with the day's games.
std::string RegisterAfterEarlierVisit(const DoorFolder& folder) {
  DoorRun run(folder, LineKind::kTelnetSocket);
  run.Start(CommandLineCaller(run, 0), kNormalPace);
  if (!run.WaitForText(kAnsiQuestion)) return "";
  run.Send("K");
  if (!run.WaitForText(kFarewell) || run.WaitForExit() != 0) return "";
  return folder.Read("zorbeln.usr").value_or("");
}

// The caller's side of the error exit under ANSI: clear, light red, the line, grey, and
// the colours reset for whatever the caller's terminal shows next.
std::string ErrorExitBytes(const std::string& line) {
  return "\x1b[2J\x1b[H\x1b[1;31;40m" + line + "\r\n\x1b[0;37;40m\x1b[0m";
}

enum class Watchdog { kHangUp, kTimeUp, kInactive };

struct WatchdogCase {
  const char* name;
  Watchdog what;
  int minutes;
  FakeTime clock;
  const char* error_line;  // what the caller's screen shows, empty after a hang-up
  LineKind line = LineKind::kTelnetSocket;
};

void PrintTo(const WatchdogCase& c, std::ostream* os) { *os << c.name; }

class WatchdogStop : public ::testing::TestWithParam<WatchdogCase> {};

TEST_P(WatchdogStop, EndsTheVisitWithTheCutGamePaidFor) {
  ASSERT_TRUE(DoorFolder::HaveWordList()) << "the build made no word list " << ZORBELIN_WORD_LIST;
  const WatchdogCase& c = GetParam();
  DoorFolder folder;
  const std::string before = RegisterAfterEarlierVisit(folder);
  ASSERT_EQ(before.size(), 64000U) << "the earlier visit did not end normally";

  DoorRun run(folder, c.line);
  run.Start(CommandLineCaller(run, c.minutes), c.clock);
  ASSERT_TRUE(ReachTheLetterPrompt(run)) << Dump(run.Screen());
  const std::size_t game_bytes = run.Received().size();

  if (c.what == Watchdog::kHangUp) {
    run.Send("E");  // one guess, so the game has really begun
    ASSERT_TRUE(run.WaitUntil([](const CallerTerminal& t) {
      return t.Row(5).find("Käytetyt: E") != std::string::npos;
    })) << Dump(run.Screen());
    run.HangUp();
  }
  // The clock does the rest: one real second is a minute.
  const auto code = run.WaitForExit(30s);
  EXPECT_EQ(code, 0) << run.SysopLog();

  if (c.what != Watchdog::kHangUp) {
    const std::string tail = ErrorExitBytes(c.error_line);
    const std::string& got = run.Received();
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail)
        << "the line ended with: " << got.substr(got.size() - tail.size());
    EXPECT_EQ(run.Screen().TrimmedRow(1), c.error_line) << Dump(run.Screen());
    EXPECT_EQ(run.Screen().Colours(1, 1), (PcColours{12, 0}));
    const std::string after_game = got.substr(game_bytes);
    const bool warned = after_game.find("\a\a") != std::string::npos;
    if (c.what == Watchdog::kInactive) {
      EXPECT_TRUE(warned) << "no two bells before the inactivity stop";
    }
  }
  // The caller is the register's only player, in record 1: one game fewer, the same score.
  std::string paid = before;
  paid[39] = static_cast<char>(paid[39] - 1);
  EXPECT_EQ(folder.Read("zorbeln.usr").value_or(""), paid) << "the register is not the one of a paid, pointless game";
}

const WatchdogCase kWatchdogs[] = {
    {"CallerHangsUpMidGame", Watchdog::kHangUp, 60, kNormalPace, ""},
    // On a pty the hang-up also brings SIGHUP.
    {"StdioCallerHangsUpMidGame", Watchdog::kHangUp, 60, kNormalPace, "", LineKind::kStdioPty},
    // Four minutes at sixty times the pace: the time runs out during the game's first wait.
    {"TimeRunsOut", Watchdog::kTimeUp, 4, FakeTime{"2026-12-23 10:00:00", 60}, "Error 2:Time up!"},
    // Five minute changes in one wait at sixty times the pace.
    {"CallerIdles", Watchdog::kInactive, 60, FakeTime{"2026-12-23 10:00:00", 60}, "Error 3:Inactive for 5 minutes!"},
};

INSTANTIATE_TEST_SUITE_P(Watchdogs, WatchdogStop, ::testing::ValuesIn(kWatchdogs),
                         [](const ::testing::TestParamInfo<WatchdogCase>& p) { return p.param.name; });

// Ctrl-R from the caller: whatever the caller's screen shows, it is cleared and drawn again
// from the door's own screen, and the door keeps waiting for the guess.
TEST(CallerRepaint, CtrlRRedrawsTheCallersScreen) {
  ASSERT_TRUE(DoorFolder::HaveWordList()) << "the build made no word list " << ZORBELIN_WORD_LIST;
  DoorFolder folder;
  DoorRun run(folder, LineKind::kTelnetSocket);
  run.Start(CommandLineCaller(run, 60), kNormalPace);
  ASSERT_TRUE(ReachTheLetterPrompt(run)) << Dump(run.Screen());
  run.Send("E");
  ASSERT_TRUE(run.WaitUntil([](const CallerTerminal& t) {
    return t.Row(5).find("Käytetyt: E") != std::string::npos && t.Shows(kLetterPrompt);
  })) << Dump(run.Screen());
  run.Drain(300ms);  // the hit or miss animation ends and the prompt is back
  ASSERT_TRUE(run.Screen().Shows(kLetterPrompt));
  const ScreenImage game = ImageOf(run.Screen(), true);
  const CursorPos cursor = run.Screen().Cursor();

  // Line noise garbles the caller's screen.
  run.Screen().FeedUtf8("\x1b[0m\x1b[2J\x1b[12;30H\x1b[35mLINE NOISE\x1b[1;1H");
  ASSERT_NE(ImageOf(run.Screen(), true), game);
  const std::size_t mark = run.Received().size();
  run.Send("\x12");
  const bool repainted = run.WaitUntil([&](const CallerTerminal& t) { return ImageOf(t, true) == game; });
  EXPECT_TRUE(repainted) << FirstDifference(ImageOf(run.Screen(), true), game) << Dump(run.Screen());
  EXPECT_NE(run.Received().find("\x1b[2J", mark), std::string::npos) << "the repaint did not clear the caller's screen";
  EXPECT_EQ(run.Screen().Cursor(), cursor) << "the cursor did not go back to the prompt";

  // The wait goes on: the next guess is taken as usual.
  run.Send("A");
  EXPECT_TRUE(run.WaitUntil([](const CallerTerminal& t) { return t.Row(5).find("Käytetyt: EA") != std::string::npos; }))
      << Dump(run.Screen());
  run.HangUp();
  EXPECT_EQ(run.WaitForExit(), 0);
}

// A stop signal while the caller reads nothing (a flood of Ctrl-R repaints queued behind a
// full line) ends the door long before the line's 60-second stall limit, and as the
// signal says: SIGTERM with 143, SIGHUP as the carrier's loss.
TEST(StopSignal, EndsTheDoorWhileTheCallersLineIsFull) {
  ASSERT_TRUE(DoorFolder::HaveWordList()) << "the build made no word list " << ZORBELIN_WORD_LIST;
  const struct {
    const char* what;
    LineKind line;
    int signal;
    int exit_code;
  } cases[] = {
      {"SIGTERM, telnet", LineKind::kTelnetSocket, SIGTERM, 143},
      {"SIGHUP, telnet", LineKind::kTelnetSocket, SIGHUP, 0},
      {"SIGTERM, inherited socket", LineKind::kInheritedSocket, SIGTERM, 143},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DoorFolder folder;
    DoorRun run(folder, c.line);
    if (c.line == LineKind::kInheritedSocket) {
      folder.Write("door32.sys", Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", 60, "\n"));
      run.Start({"/D2", folder.PathOf("door32.sys").string()});
    } else {
      run.Start(CommandLineCaller(run, 60));
    }
    ASSERT_TRUE(ReachTheLetterPrompt(run)) << Dump(run.Screen());
    run.Send(std::string(3000, '\x12'));
    // From here on the test reads nothing: the door's writes fill the line and wait.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(run.Running()) << run.SysopLog();
    ::kill(run.Pid(), c.signal);
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
      std::this_thread::sleep_for(50ms);
      ended = !run.Running();
    }
    EXPECT_TRUE(ended) << "the door still runs 10 s after the signal";
    EXPECT_EQ(run.WaitForExit(), c.exit_code) << run.SysopLog();
  }
}

}  // namespace
}  // namespace zb::e2e
