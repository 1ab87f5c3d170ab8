// The watchdogs of the key-wait passes: carrier (and SIGHUP), the inactivity warning and
// stop on the scripted clock, the function keys and the door layer defaults.
#include "door/watchdogs.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "door/hooks.hpp"
#include "door/multitasker.hpp"
#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

constexpr std::int64_t kMinute = 60000;
const std::string kInactiveLine = "Error 3:Inactive for 5 minutes!";

// A door whose error hook records the codes and returns.
struct RecordingFixture : DoorFixture {
  std::vector<int> errors;
  RecordingFixture() {
    door.error_hook = [this](Door&, std::uint8_t code) { errors.push_back(code); };
  }
};

// Signal flags raised by a test are cleared again whatever the test does.
struct SignalFlags {
  SignalFlags(bool hangup, bool terminate) { RaiseFlagsForTest(hangup, terminate, false); }
  ~SignalFlags() { RaiseFlagsForTest(false, false, false); }
};

struct CounterCase {
  std::uint16_t before;
  std::uint16_t after;
  bool bells;
  bool stop;
};

class InactivitySteps : public ::testing::TestWithParam<CounterCase> {};

TEST_P(InactivitySteps, CompareForEquality) {
  const CounterCase& c = GetParam();
  RecordingFixture f;
  f.Remote('A');
  f.door.inactivity_counter = c.before;
  InactivityWarning(f.door);
  InactivityStop(f.door);
  EXPECT_EQ(f.door.inactivity_counter, c.after);
  EXPECT_EQ(Hex(f.line.sent), c.bells ? "07 07" : "");
  EXPECT_EQ(f.keyboard.beeps, c.bells ? 2 : 0);
  EXPECT_EQ(f.errors, c.stop ? std::vector<int>{3} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, InactivitySteps,
                         ::testing::Values(CounterCase{0, 0, false, false}, CounterCase{4, 4, false, false},
                                           CounterCase{5, 6, true, false}, CounterCase{6, 6, false, false},
                                           CounterCase{7, 7, false, true}, CounterCase{8, 8, false, false}));

TEST(Pass, RunsTheTickThenCarrierThenWarningThenStop) {
  // With a hook that returns, every step of one pass shows in the order it ran.
  RecordingFixture f;
  f.Remote('A');
  f.clock.SetMinute(10);
  TimeAccountingStart(f.door);
  f.door.minutes_left_text = "2     ";
  f.line.carrier = false;
  f.door.inactivity_counter = 3;
  f.clock.now_ms += 2 * kMinute;  // the tick counts 2: time up, and the counter becomes 5
  Fkeypressed(f.door);
  EXPECT_EQ(f.errors, (std::vector<int>{2, 1}));
  EXPECT_EQ(Hex(f.line.sent), "07 07");  // warned in the same pass as the tick
  EXPECT_EQ(f.door.inactivity_counter, 6);
  f.door.inactivity_counter = 7;
  f.errors.clear();
  Fkeypressed(f.door);
  EXPECT_EQ(f.errors, (std::vector<int>{2, 1, 3}));
}

// One Freadkey wait with nothing typed, begun `offset_ms` into a clock minute: when the
// bells come and when the wait is stopped, in scripted milliseconds since it began.
struct IdleWait {
  std::int64_t warned_at = -1;
  std::int64_t stopped_at = -1;
  int exit_code = -1;
  std::string sent;
  std::string row1;
};

IdleWait RunIdleWait(std::int64_t offset_ms) {
  DoorFixture f;
  f.Remote('A');
  f.clock.SetMinute(10);
  f.clock.start_minute_ms += offset_ms;
  TimeAccountingStart(f.door);
  IdleWait result;
  f.clock.on_wait = [&] {
    if (result.warned_at < 0 && f.keyboard.beeps >= 2) result.warned_at = f.clock.now_ms;
  };
  try {
    Freadkey(f.door);
  } catch (const ProgramExit& stop) {
    result.stopped_at = f.clock.now_ms;
    result.exit_code = stop.code;
  }
  result.sent = f.line.sent;
  result.row1 = f.ScreenRow(1);
  return result;
}

struct TimingCase {
  const char* name;
  std::int64_t offset_ms;  // how far into its minute the wait begins
  std::int64_t warn_ms;    // the fourth minute change
  std::int64_t stop_ms;    // the fifth
};

class InactivityTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(InactivityTiming, WarnsAtTheFourthMinuteChangeAndStopsAtTheFifth) {
  const TimingCase& c = GetParam();
  const IdleWait wait = RunIdleWait(c.offset_ms);
  // A pass runs every idle slice, so each step is seen within two slices of its minute.
  EXPECT_GE(wait.warned_at, c.warn_ms);
  EXPECT_LE(wait.warned_at, c.warn_ms + 2 * kIdleSliceMs);
  EXPECT_GE(wait.stopped_at, c.stop_ms);
  EXPECT_LE(wait.stopped_at, c.stop_ms + 2 * kIdleSliceMs);
  EXPECT_EQ(wait.exit_code, 0);
  // Both bells reach the caller, then the error exit.
  ASSERT_GE(wait.sent.size(), 2u);
  EXPECT_EQ(Hex(wait.sent.substr(0, 2)), "07 07");
  EXPECT_NE(wait.sent.find(kInactiveLine + "\r\n"), std::string::npos);
  EXPECT_EQ(wait.row1.substr(0, kInactiveLine.size()), kInactiveLine);
}

INSTANTIATE_TEST_SUITE_P(Cases, InactivityTiming,
                         ::testing::Values(TimingCase{"BegunAtTheStartOfAMinute", 0, 4 * kMinute, 5 * kMinute},
                                           TimingCase{"BegunInTheLastSecond", 59500, 3 * kMinute + 500,
                                                      4 * kMinute + 500}),
                         [](const ::testing::TestParamInfo<TimingCase>& p) { return std::string(p.param.name); });

TEST(InactivityTiming, AKeyAfterTheWarningEndsTheWaitAndTheNextWaitStartsAgain) {
  DoorFixture f;
  f.Remote('A');
  f.clock.SetMinute(10);
  TimeAccountingStart(f.door);
  f.line.Type("a", 4 * kMinute + 30000);  // after the warning, before the stop
  EXPECT_EQ(Freadkey(f.door), 'a');
  EXPECT_EQ(f.keyboard.beeps, 2);
  EXPECT_EQ(f.door.inactivity_counter, 0);
  // Begun half a minute in: four more changes warn, the fifth would stop at 9 minutes.
  f.line.Type("b", 8 * kMinute + 50000);
  EXPECT_EQ(Freadkey(f.door), 'b');
  EXPECT_EQ(f.keyboard.beeps, 4);
}

TEST(InactivityTiming, FkeypressedAloneNeverCountsInactivity) {
  RecordingFixture f;
  TimeAccountingStart(f.door);
  while (f.clock.now_ms < 10 * kMinute) EXPECT_FALSE(Fkeypressed(f.door));
  EXPECT_EQ(f.door.inactivity_counter, 0);
  EXPECT_EQ(f.keyboard.beeps, 0);
  EXPECT_TRUE(f.errors.empty());
}

struct HookCase {
  const char* name;
  int hook_minutes;  // how long the F1 hook runs, at the start of the wait
  std::int64_t key_at_ms;
  bool key_returned;  // otherwise the wait is stopped for inactivity
  int beeps;
};

class LongHook : public ::testing::TestWithParam<HookCase> {};

TEST_P(LongHook, TheMinutesItTookAreAddedAtOnce) {
  const HookCase& c = GetParam();
  DoorFixture f;
  f.clock.SetMinute(0);
  TimeAccountingStart(f.door);
  f.door.hooks[0] = [&](Door&) { f.clock.now_ms += c.hook_minutes * kMinute; };
  f.keyboard.Extended(59);
  f.keyboard.Type("k", c.key_at_ms);
  bool returned = false;
  try {
    EXPECT_EQ(Freadkey(f.door), 'k');
    returned = true;
  } catch (const ProgramExit& stop) {
    EXPECT_EQ(stop.code, 0);
    EXPECT_EQ(f.ScreenRow(1).substr(0, kInactiveLine.size()), kInactiveLine);
  }
  EXPECT_EQ(returned, c.key_returned);
  EXPECT_EQ(f.keyboard.beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongHook,
                         ::testing::Values(HookCase{"ReachingFiveWarns", 4, 4 * kMinute + 50000, true, 2},
                                           HookCase{"JumpingPastFiveGivesNoWarning", 5, 7 * kMinute, false, 0},
                                           HookCase{"ReachingSevenStopsAtOnce", 6, 6 * kMinute + 30000, false, 0},
                                           HookCase{"JumpingPastSevenNeverStops", 8, 30 * kMinute, true, 0}),
                         [](const ::testing::TestParamInfo<HookCase>& p) { return std::string(p.param.name); });

struct CarrierCase {
  const char* name;
  bool remote;
  bool carrier;
  bool hangup;
  bool error1;
  bool stopped;  // ended without the error hook
};

class CarrierCheckTable : public ::testing::TestWithParam<CarrierCase> {};

TEST_P(CarrierCheckTable, AtTheNextPass) {
  const CarrierCase& c = GetParam();
  RecordingFixture f;
  if (c.remote)
    f.Remote('A');
  else
    f.door.line = &f.line;  // port 255: the line is never asked
  f.line.carrier = c.carrier;
  const SignalFlags flags(c.hangup, false);
  bool stopped = false;
  try {
    Fkeypressed(f.door);
  } catch (const ProgramExit& stop) {
    stopped = true;
    EXPECT_EQ(stop.code, 0);
  }
  EXPECT_EQ(f.errors, c.error1 ? std::vector<int>{1} : std::vector<int>{});
  EXPECT_EQ(stopped, c.stopped);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarrierCheckTable,
                         ::testing::Values(CarrierCase{"RemoteWithCarrier", true, true, false, false, false},
                                           CarrierCase{"RemoteCarrierLost", true, false, false, true, false},
                                           CarrierCase{"RemoteSighupIsALostCarrier", true, true, true, true, false},
                                           CarrierCase{"LocalNeverRaisesError1", false, false, false, false, false},
                                           // The sysop's own terminal went away: the run ends, but not as error 1.
                                           CarrierCase{"LocalSighupEndsTheRun", false, true, true, false, true}),
                         [](const ::testing::TestParamInfo<CarrierCase>& p) { return std::string(p.param.name); });

TEST(CarrierCheck, LostCarrierEndsAWaitWithError1) {
  DoorFixture f;
  f.Remote('A');
  f.clock.on_wait = [&] {
    if (f.clock.now_ms >= 1000) f.line.carrier = false;
  };
  try {
    Freadkey(f.door);
    FAIL() << "no stop";
  } catch (const ProgramExit& stop) {
    EXPECT_EQ(stop.code, 0);
  }
  EXPECT_EQ(f.ScreenRow(1).substr(0, 28), "Error 1:No carrier detected.");
}

struct ScanCase {
  std::uint8_t scan;
  int slot;  // hook slot run (0-9), or -1
};

class FunctionKeys : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FunctionKeys, OnlyF1ToF10RunTheirHooks) {
  DoorFixture f;
  std::vector<int> runs;
  for (int slot = 0; slot < kHookCount; ++slot) f.door.hooks[slot] = [&runs, slot](Door&) { runs.push_back(slot); };
  FunctionKeyDispatch(f.door, GetParam().scan);
  EXPECT_EQ(runs, GetParam().slot < 0 ? std::vector<int>{} : std::vector<int>{GetParam().slot});
}

INSTANTIATE_TEST_SUITE_P(Cases, FunctionKeys,
                         ::testing::Values(ScanCase{59, 0}, ScanCase{60, 1}, ScanCase{64, 5}, ScanCase{68, 9},
                                           ScanCase{58, -1}, ScanCase{69, -1},    // next to the range
                                           ScanCase{84, -1}, ScanCase{94, -1},    // Shift-F1, Ctrl-F1
                                           ScanCase{104, -1}, ScanCase{133, -1},  // Alt-F1, F11
                                           ScanCase{72, -1}, ScanCase{0, -1}));

TEST(DoorLayerDefaults, F2ToF10AndShiftF1DoNothingInAWait) {
  DoorFixture f;
  f.Remote('A');
  Fwrite(f.door, "screen");
  const std::string screen = f.ScreenText();
  f.line.sent.clear();
  for (std::uint8_t scan = 60; scan <= 68; ++scan) f.keyboard.Extended(scan);
  f.keyboard.Extended(84);
  f.keyboard.Type("k", 100);
  EXPECT_EQ(Freadkey(f.door), 'k');
  EXPECT_EQ(f.ScreenText(), screen);
  EXPECT_EQ(Hex(f.line.sent), "");
}

TEST(DoorLayerDefaults, SetsEveryFieldItOwns) {
  DoorFixture f;
  f.door.current_foreground = 3;
  f.door.current_background = 4;
  f.door.emulation = 'A';
  f.door.active_port = 2;
  f.door.error_hook = nullptr;
  for (Hook& hook : f.door.hooks) hook = nullptr;
  DoorLayerDefaults(f.door);
  EXPECT_EQ(f.door.current_foreground, 255);
  EXPECT_EQ(f.door.current_background, 255);
  EXPECT_EQ(f.door.emulation, 'N');
  EXPECT_EQ(f.door.active_port, kLocalPort);
  EXPECT_EQ(f.door.inactivity_counter, 0);
  for (Hook& hook : f.door.hooks) {
    ASSERT_TRUE(hook);
    hook(f.door);
  }
  EXPECT_EQ(f.ScreenText(), std::string(25, '\n'));
  ASSERT_TRUE(f.door.error_hook);
  try {
    f.door.error_hook(f.door, 2);
    FAIL() << "the error exit returned";
  } catch (const ProgramExit& stop) {
    EXPECT_EQ(stop.code, 0);
  }
  EXPECT_EQ(f.ScreenRow(1).substr(0, 16), "Error 2:Time up!");
}

}  // namespace
}  // namespace zb::test
