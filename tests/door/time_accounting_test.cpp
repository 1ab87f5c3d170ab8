// The minute tick and the time accounting start on the scripted clock.
#include "door/time_accounting.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/program_exit.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

// A door whose error hook records instead of ending the program, and whose row 25 is
// marked so that a redraw shows.
struct TickFixture : DoorFixture {
  std::vector<int> errors;
  // Runs parallel to errors: entry i is the field as it stood on screen when error i was raised.
  // That lets a test check what was drawn before the hook, which the state left after the call
  // cannot tell.
  std::vector<std::string> minutes_shown_at_error;

  // The hook captures this, so a fixture must stay where it was built; a copy would carry a hook
  // that writes into the first object.
  TickFixture() {
    door.error_hook = [this](Door&, std::uint8_t code) {
      errors.push_back(code);
      minutes_shown_at_error.push_back(ShownMinutes());
    };
    door.title_text = std::string(26, 't');
    door.status_name = std::string(22, 'n');
    for (int column = 1; column <= 80; ++column) console.PutCell(column, 25, 'x', 0x07);
  }
  // Looks at column 1 alone, so it relies on a drawn line not starting with 'x'. The marks are
  // laid once, in the constructor, so true means drawn at some time since then.
  bool StatusLineDrawn() const { return console.CharAt(1, 25) != 'x'; }
  // The minutes-left field of the status line (columns 30-35).
  std::string ShownMinutes() const {
    // The cells are taken as they are, padding included, so a count of 42 reads "42    ".
    std::string cells;
    for (int column = 30; column <= 35; ++column) cells.push_back(static_cast<char>(console.CharAt(column, 25)));
    return cells;
  }
};

struct TickCase {
  const char* name;
  int last_seen;
  int start_minute;
  std::int64_t advance_ms;
  const char* text_before;
  std::uint16_t counter_before;
  const char* text_after;
  std::uint16_t counter_after;
  bool drawn;
  bool time_up;
};

class MinuteTickTable : public ::testing::TestWithParam<TickCase> {};

TEST_P(MinuteTickTable, CountsTheMinutesThatPassed) {
  const TickCase& c = GetParam();
  TickFixture f;
  f.clock.SetMinute(c.start_minute);
  // Set apart from the clock so that a case can begin with minutes already missed: last seen 10
  // with the clock at 12 and no advance takes 45 to 43.
  f.door.last_seen_minute = static_cast<std::uint16_t>(c.last_seen);
  f.door.minutes_left_text = c.text_before;
  f.door.inactivity_counter = c.counter_before;
  f.clock.now_ms += c.advance_ms;

  MinuteTick(f.door);

  EXPECT_EQ(f.door.minutes_left_text, c.text_after);
  EXPECT_EQ(f.door.inactivity_counter, c.counter_after);
  // Holds for uncounted gaps too. A stale minute here would make the next tick count the same
  // minutes again.
  EXPECT_EQ(f.door.last_seen_minute, f.clock.MinuteOfHour());
  EXPECT_EQ(f.StatusLineDrawn(), c.drawn);
  // Without a redraw the field still holds the 'x' marks, so there is no count to compare.
  if (c.drawn) {
    EXPECT_EQ(f.ShownMinutes(), c.text_after);
  }
  EXPECT_EQ(f.errors, c.time_up ? std::vector<int>{2} : std::vector<int>{});
}

// Minutes are compared as minutes of the hour: 58 to 1 is 3, a gap of 60 looks like none and 61
// like 1. An inactivity counter of 0 stays 0, while a running one grows by the same minutes. The
// text is read modulo 65536, so 70000 is 4464 and one minute leaves 4463. Time up depends on the
// count being 0, not on a minute having passed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinuteTickTable,
    ::testing::Values(TickCase{"WithinOneMinute", 10, 10, 59999, "45    ", 3, "45    ", 3, false, false},
                      TickCase{"From58To1CountsThree", 58, 58, 3 * 60000, "45    ", 2, "42    ", 5, true, false},
                      TickCase{"OutsideAWaitTheCounterStays", 58, 58, 3 * 60000, "45    ", 0, "42    ", 0, true, false},
                      TickCase{"MissedMinutesBeforeTheTick", 10, 12, 0, "45    ", 1, "43    ", 3, true, false},
                      TickCase{"GapOf60CountsNone", 10, 10, 60 * 60000, "45    ", 1, "45    ", 1, false, false},
                      TickCase{"GapOf61CountsOne", 10, 10, 61 * 60000, "45    ", 1, "44    ", 2, true, false},
                      TickCase{"OneReachesZero", 10, 10, 60000, "1     ", 0, "0     ", 0, true, true},
                      TickCase{"ZeroNeverGoesBelow", 10, 10, 2 * 60000, "0     ", 0, "0     ", 0, true, true},
                      TickCase{"ZeroWithoutAMinuteStillEnds", 10, 10, 0, "0     ", 0, "0     ", 0, false, true},
                      TickCase{"65536CountsAsZero", 10, 10, 0, "65536", 0, "65536", 0, false, true},
                      TickCase{"LargeCountsModulo65536", 10, 10, 60000, "70000", 0, "4463  ", 0, true, false}),
    [](const ::testing::TestParamInfo<TickCase>& p) { return std::string(p.param.name); });

// The default hook does not return, so the zero has to be on the status line before the error is
// raised or the caller would never see it.
TEST(MinuteTick, TheStatusLineShowsZeroBeforeTimeUp) {
  TickFixture f;
  f.clock.SetMinute(20);
  f.door.last_seen_minute = 20;
  f.door.minutes_left_text = "1     ";
  f.clock.now_ms += 60000;
  MinuteTick(f.door);
  EXPECT_EQ(f.minutes_shown_at_error, std::vector<std::string>{"0     "});
}

// Uses the plain DoorFixture because TickFixture replaces the hook. No minute needs to pass, as a
// count of 0 is already time up.
TEST(MinuteTick, TimeUpWithTheDefaultHookEndsTheProgram) {
  DoorFixture f;
  f.door.minutes_left_text = "0";
  try {
    MinuteTick(f.door);
    FAIL() << "no stop";
  } catch (const ProgramExit& stop) {
    // The 2 is the error number in the message; the program itself still exits with 0.
    EXPECT_EQ(stop.code, 0);
  }
  EXPECT_EQ(f.ScreenRow(1).substr(0, 16), "Error 2:Time up!");
}

struct StartCase {
  const char* text_before;
  const char* text_after;
  bool time_up;
};

class TimeAccountingStartTable : public ::testing::TestWithParam<StartCase> {};

TEST_P(TimeAccountingStartTable, NoNumberMeansUnlimited) {
  const StartCase& c = GetParam();
  TickFixture f;
  f.clock.SetMinute(37);
  // Half a minute in, the clock still reads minute 37.
  f.clock.now_ms += 30000;
  f.door.last_seen_minute = 5;  // whatever came before: the start takes the clock's minute
  f.door.inactivity_counter = 0;
  f.door.minutes_left_text = c.text_before;

  TimeAccountingStart(f.door);

  // Had the 5 been kept, 32 minutes would seem to have passed and "45" would drop to 13.
  EXPECT_EQ(f.door.last_seen_minute, 37);
  EXPECT_EQ(f.door.minutes_left_text, c.text_after);
  EXPECT_FALSE(f.StatusLineDrawn());  // no minute passed
  // The start can raise time up itself: "65536" is not replaced by 65535, yet its low 16 bits are
  // 0.
  EXPECT_EQ(f.errors, c.time_up ? std::vector<int>{2} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeAccountingStartTable,
                         ::testing::Values(StartCase{"0", "65535", false}, StartCase{"", "65535", false},
                                           StartCase{"   ", "65535", false}, StartCase{"abc", "65535", false},
                                           StartCase{"45", "45", false},
                                           // Not 0 as a whole number, but 0 to the tick.
                                           StartCase{"65536", "65536", true}));

TEST(TimeAccountingStart, ZeroIsShownAs65535AndOneSpace) {
  TickFixture f;
  f.door.minutes_left_text = "0";
  TimeAccountingStart(f.door);
  // Drawn explicitly, since a start with no minute passed leaves the status line alone.
  StatusLinePreparation(f.door);
  EXPECT_EQ(f.ShownMinutes(), "65535 ");
  EXPECT_TRUE(f.errors.empty());
}

// The minutes given decide whether there is a limit at all. With 0 given, the count runs down from
// 65535 and 65530 is merely five minutes later, so 0 is told; with 30 given, the current count is
// told, such as 12.
TEST(MinutesLeftAsTold, AVisitWithoutMinutesHasNone) {
  struct Case {
    std::uint16_t given;  // the minutes the visit came with
    const char* text;     // the count as the tick left it
    std::uint16_t told;
  };
  // clang-format off
  const Case cases[] = {
      {0, "65535 ", 0}, {0, "65530 ", 0}, {0, "0     ", 0},
      {30, "30    ", 30}, {30, "12    ", 12}, {30, "0     ", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    DoorFixture f;
    f.door.info.minutes_left = c.given;
    f.door.minutes_left_text = c.text;
    EXPECT_EQ(MinutesLeftAsTold(f.door), c.told) << c.given << " given, \"" << c.text << "\" counted";
  }
}

}  // namespace
}  // namespace zb::test
