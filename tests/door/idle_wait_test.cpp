// How long a waiting door sleeps: until the next minute change on a clock that can say
// when it comes, less when the keyboard or the line must be asked sooner, one slice
// while output is on its way; what a pass wrote leaves before the sleep; and the host
// clock's wait ends on a signal that came just before it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/chat.hpp"
#include "door/multitasker.hpp"
#include "door/port.hpp"
#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "platform/clock.hpp"
#include "platform/fd_line.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "support/fakes.hpp"
#include "support/peer_read.hpp"

namespace zb::test {
namespace {

constexpr std::int64_t kMinute = 60000;
constexpr std::uint8_t kEsc = 0x1B;

// A caller's line that says what the wait asks of it and types nothing.
class QuietLine final : public Line {
 public:
  int input_fd = 9;
  int held_due_ms = -1;
  int carrier_check_ms = -1;
  int room_fd = -1;
  int busy_passes = 0;  // OutEmpty() is false this many times, then true
  bool busy_now = false;

  bool Open(std::string&) override { return true; }
  bool Carrier() override { return true; }
  bool DataReady() override { return false; }
  std::uint8_t ReadChar() override { return 0; }
  bool OutEmpty() override {
    busy_now = busy_passes-- > 0;
    return !busy_now;
  }
  void SendChar(std::uint8_t) override {}
  void Flush() override {}
  int InputFd() const override { return input_fd; }
  int HeldInputDueMs() const override { return held_due_ms; }
  int OutputRoomFd() const override { return busy_now ? room_fd : -1; }
  int CarrierCheckMs() const override { return carrier_check_ms; }
};

// A remote door on the precise fake clock, `into_minute_ms` into minute 10, with the time
// accounting started.
struct SleepyDoor : DoorFixture {
  QuietLine quiet;
  explicit SleepyDoor(std::int64_t into_minute_ms = 0) {
    clock.precise = true;
    clock.SetMinute(10);
    clock.start_minute_ms += into_minute_ms;
    keyboard.input_fd = 7;
    door.line = &quiet;
    door.active_port = 1;
    TimeAccountingStart(door);
  }
};

struct BoundCase {
  const char* name;
  std::function<void(SleepyDoor&)> setup;
  int limit_ms;  // handed to IdleRelease
  int expected_ms;
};

class IdleReleaseBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(IdleReleaseBound, SleepsUntilTheFirstThingThatNeedsAPass) {
  const BoundCase& c = GetParam();
  SleepyDoor f(12345);
  c.setup(f);
  IdleRelease(f.door, c.limit_ms);
  ASSERT_EQ(f.clock.waits.size(), 1u);
  EXPECT_EQ(f.clock.waits[0].ms, c.expected_ms);
  EXPECT_EQ(f.clock.waits[0].fds, (std::vector<int>{7, 9}));
}

// 12345 ms into the minute: the next minute change comes after 47655 ms, and the wait
// runs one millisecond past it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdleReleaseBound,
    ::testing::Values(
        BoundCase{"ToTheNextMinuteChange", [](SleepyDoor&) {}, -1, 47656},
        BoundCase{"AClockThatCannotSayGivesOneSlice", [](SleepyDoor& f) { f.clock.precise = false; }, -1, kIdleSliceMs},
        BoundCase{"AMinuteNotYetCountedMeansAPassNow", [](SleepyDoor& f) { f.clock.now_ms += kMinute; }, -1, 0},
        BoundCase{"AKeyboardHoldingALoneEsc", [](SleepyDoor& f) { f.keyboard.wait_limit_ms = 18; }, -1, 18},
        BoundCase{"ALineHoldingInputBack", [](SleepyDoor& f) { f.quiet.held_due_ms = 40; }, -1, 40},
        BoundCase{"ALineWhoseCarrierMustBeAsked", [](SleepyDoor& f) { f.quiet.carrier_check_ms = 1000; }, -1, 1000},
        BoundCase{"FkeypressedsShortSlice", [](SleepyDoor&) {}, kKeypressedSliceMs, kKeypressedSliceMs},
        BoundCase{"TheMinuteComesBeforeTheLimit", [](SleepyDoor& f) { f.clock.now_ms += 59998 - 12345; },
                  kKeypressedSliceMs, 3}),
    [](const ::testing::TestParamInfo<BoundCase>& p) { return std::string(p.param.name); });

// Nothing would wake a wait for that line's input: it is asked again after a slice.
TEST(IdleReleaseBound, ALineWithoutADescriptorIsAskedAfterASlice) {
  SleepyDoor f;
  f.quiet.input_fd = -1;
  IdleRelease(f.door);
  ASSERT_EQ(f.clock.waits.size(), 1u);
  EXPECT_EQ(f.clock.waits[0].ms, kIdleSliceMs);
  EXPECT_EQ(f.clock.waits[0].fds, (std::vector<int>{7, -1}));
}

struct IdleCase {
  const char* name;
  std::int64_t into_minute_ms;
  std::int64_t warn_ms;  // since the wait began: the fourth minute change
  std::int64_t stop_ms;  // the fifth
};

class SleepingPrompt : public ::testing::TestWithParam<IdleCase> {};

TEST_P(SleepingPrompt, WakesOnlyAtMinuteChangesAndWarnsAndStopsOnTime) {
  const IdleCase& c = GetParam();
  SleepyDoor f(c.into_minute_ms);
  const std::int64_t began = f.clock.now_ms;
  std::int64_t warned_at = -1;
  f.clock.on_wait = [&] {
    // The wait that follows the warning pass begins where that pass ran.
    if (warned_at < 0 && f.keyboard.beeps >= 2) warned_at = f.clock.now_ms - f.clock.waits.back().ms - began;
  };
  std::int64_t stopped_at = -1;
  try {
    Freadkey(f.door);
  } catch (const ProgramExit& stop) {
    EXPECT_EQ(stop.code, 0);
    stopped_at = f.clock.now_ms - began;
  }
  EXPECT_EQ(warned_at, c.warn_ms + 1);
  EXPECT_EQ(stopped_at, c.stop_ms + 1);
  EXPECT_EQ(f.ScreenRow(1).substr(0, 31), "Error 3:Inactive for 5 minutes!");
  // One wake-up per minute change (the warning's wait among them), each just past it.
  ASSERT_EQ(f.clock.waits.size(), 5u);
  for (const FakeClock::Wait& wait : f.clock.waits) {
    EXPECT_GT(wait.ms, 0);
    EXPECT_EQ(wait.fds, (std::vector<int>{7, 9}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SleepingPrompt,
                         ::testing::Values(IdleCase{"BegunAtTheStartOfAMinute", 0, 4 * kMinute, 5 * kMinute},
                                           IdleCase{"BegunInTheLastSecond", 59500, 3 * kMinute + 500,
                                                    4 * kMinute + 500},
                                           IdleCase{"BegunHalfWay", 30000, 3 * kMinute + 30000, 4 * kMinute + 30000}),
                         [](const ::testing::TestParamInfo<IdleCase>& p) { return std::string(p.param.name); });

TEST(SleepingPrompt, AKeyEndsTheSleepWhenItComes) {
  SleepyDoor f(1000);
  f.keyboard.Type("k", 2 * kMinute + 777);
  EXPECT_EQ(Freadkey(f.door), 'k');
  EXPECT_EQ(f.clock.now_ms, 2 * kMinute + 777);
  EXPECT_EQ(f.door.inactivity_counter, 0);
  EXPECT_EQ(MinutesLeftCount(f.door), 58);
}

TEST(SleepingPrompt, OutputOnItsWayIsWaitedForOneSliceAtATimeThenTheDoorSleeps) {
  SleepyDoor f(1000);
  f.quiet.room_fd = 11;
  f.quiet.busy_passes = 2;
  f.keyboard.Type("k", 5000);
  EXPECT_EQ(Freadkey(f.door), 'k');
  ASSERT_EQ(f.clock.waits.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f.clock.waits[i].ms, kIdleSliceMs) << i;
    EXPECT_EQ(f.clock.waits[i].out_fd, 11) << i;
    EXPECT_EQ(f.clock.waits[i].fds, (std::vector<int>{7, 9})) << i;
  }
  EXPECT_EQ(f.clock.waits[2].ms, kMinute - 1000 - 2 * kIdleSliceMs + 1);
  EXPECT_EQ(f.clock.waits[2].out_fd, -1);
}

TEST(SleepingPrompt, EmptyingTheInputBeforeAQuestionIsNotHeldBack) {
  SleepyDoor f(1000);
  f.keyboard.Type("ab");
  while (Fkeypressed(f.door)) Freadkey(f.door);
  ASSERT_EQ(f.clock.waits.size(), 1u);
  EXPECT_EQ(f.clock.waits[0].ms, kKeypressedSliceMs);
}

// The warning's bells are written after the pass has flushed the line; on a buffered line
// they must still leave before the door sleeps for a minute.
TEST(SleepingPrompt, TheWarningReachesTheCallerBeforeTheSleep) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  const int peer = sv[1];
  auto line = std::make_unique<FdLine>(sv[0], sv[0], "test");
  SleepyDoor f;
  std::string cause;
  ASSERT_TRUE(line->Open(cause)) << cause;
  f.door.line = line.get();
  std::string seen_at_warning;
  bool warned = false;
  f.clock.on_wait = [&] {
    const std::string got = PeerRead(peer);
    if (!warned && f.keyboard.beeps >= 2) seen_at_warning = got;
    warned = f.keyboard.beeps >= 2;
  };
  try {
    Freadkey(f.door);
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(Hex(seen_at_warning), "07 07");
  f.door.line = nullptr;
  line.reset();
  ::close(peer);
}

struct ChatBoundCase {
  const char* name;
  std::function<void(SleepyDoor&)> setup;
  int expected_ms;
};

class ChatWaitBound : public ::testing::TestWithParam<ChatBoundCase> {};

TEST_P(ChatWaitBound, AskedAgainWhenTheLineNeedsIt) {
  const ChatBoundCase& c = GetParam();
  SleepyDoor f;
  AllocateSnapshots(f.door);
  c.setup(f);
  f.keyboard.Type(std::string(1, static_cast<char>(kEsc)), 10 * kMinute);
  SysopChat(f.door);
  ASSERT_FALSE(f.clock.waits.empty());
  EXPECT_EQ(f.clock.waits.front().ms, c.expected_ms);
  EXPECT_EQ(f.clock.waits.front().fds, (std::vector<int>{7, 9}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChatWaitBound,
    ::testing::Values(ChatBoundCase{"NothingToAsk", [](SleepyDoor&) {}, kChatWaitLimitMs},
                      ChatBoundCase{"HeldInput", [](SleepyDoor& f) { f.quiet.held_due_ms = 40; }, 40},
                      ChatBoundCase{"CarrierLook", [](SleepyDoor& f) { f.quiet.carrier_check_ms = 1000; }, 1000}),
    [](const ::testing::TestParamInfo<ChatBoundCase>& p) { return std::string(p.param.name); });

TEST(SystemClockWait, ASignalThatCameJustBeforeTheWaitEndsIt) {
  InstallSignalHandlers();
  SystemClock clock;
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    ASSERT_EQ(::raise(sig), 0);  // handled before raise() returns: before the wait begins
    const auto begun = std::chrono::steady_clock::now();
    clock.WaitForInput({}, 8000);
    const auto waited = std::chrono::steady_clock::now() - begun;
    EXPECT_LT(waited, std::chrono::seconds(4)) << "signal " << sig;
    // The wake-up is used up: the next wait may sleep again.
    pollfd p{SignalWakeFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "signal " << sig;
    RaiseFlagsForTest(false, false, false);
  }
}

}  // namespace
}  // namespace zb::test
