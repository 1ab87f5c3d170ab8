// The sysop chat: heading, echo of both sides with their colours and the CR/BS rules,
// ESC from either side, the restore of the game screen, and waiting without spinning.
#include "door/chat.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

constexpr std::int64_t kMinute = 60000;
const std::string kGrey = "\x1B[0;37;40m";
const std::string kCyan = "\x1B[0;36;40m";
const std::string kLightCyan = "\x1B[1;36;40m";
const std::string kClear = "\x1B[2J\x1B[H";
const std::string kEsc = "\x1B";
const std::string kTitle = "ZORBELIN 1.04" + std::string(13, ' ');

std::string Heading(const std::string& wording) {
  return "Quelvon Primitive Chatter\r\nESC palaa takaisin: " + kTitle + "\r\n" + Cp437("Aikaa jäljellä:") + wording +
         "\r\n" + std::string(60, '-') + "\r\n";
}

// A remote door in the middle of a game: something on the screen in yellow on blue,
// the cursor at column 7 of row 3, the status line on row 25.
struct ChatFixture : DoorFixture {
  ChatFixture() {
    Remote('A');
    door.title_text = kTitle;
    door.status_name = "Caller";
    door.minutes_left_text = "45    ";
    StatusLinePreparation(door);
    Fcolor(door, 14, 1);
    Fwriteln(door, "Game screen");
    Fgotoxy(door, 7, 3);
    line.sent.clear();
  }

  // The local chat screen at the first wait, before anything scheduled later arrives.
  std::vector<std::string> rows_at_first_wait;
  std::vector<std::uint8_t> attributes_at_first_wait;  // row 5
  int cursor_x = 0, cursor_y = 0;
  void CaptureAtFirstWait() {
    clock.on_wait = [this] {
      if (!rows_at_first_wait.empty()) return;
      for (int row = 1; row <= 6; ++row) rows_at_first_wait.push_back(ScreenRow(row));
      for (int column = 1; column <= 80; ++column) attributes_at_first_wait.push_back(console.AttributeAt(column, 5));
      cursor_x = console.WhereX();
      cursor_y = console.WhereY();
    };
  }
};

std::string Padded(const std::string& utf8_row, std::size_t glyphs) { return utf8_row + std::string(80 - glyphs, ' '); }

struct HeadingCase {
  const char* minutes_left_text;
  const char* wording;
};

class ChatHeading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(ChatHeading, OnBothScreens) {
  const HeadingCase& c = GetParam();
  ChatFixture f;
  f.door.minutes_left_text = c.minutes_left_text;
  f.CaptureAtFirstWait();
  f.keyboard.Type(kEsc, kMinute);
  SysopChat(f.door);

  const std::string wording = c.wording;
  EXPECT_EQ(Hex(f.line.sent.substr(0, kGrey.size() + kClear.size() + Heading(wording).size())),
            Hex(kGrey + kClear + Heading(wording)));
  ASSERT_EQ(f.rows_at_first_wait.size(), 6u);
  EXPECT_EQ(f.rows_at_first_wait[0], Padded("Quelvon Primitive Chatter", 25));
  EXPECT_EQ(f.rows_at_first_wait[1], Padded("ESC palaa takaisin: " + Cp437(kTitle), 46));
  EXPECT_EQ(f.rows_at_first_wait[2], Padded("Aikaa jäljellä:" + wording, 15 + wording.size()));
  EXPECT_EQ(f.rows_at_first_wait[3], Padded(std::string(60, '-'), 60));
  EXPECT_EQ(f.rows_at_first_wait[4], std::string(80, ' '));
  EXPECT_EQ(f.attributes_at_first_wait[0], 0x07);
  EXPECT_EQ(f.cursor_x, 1);
  EXPECT_EQ(f.cursor_y, 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChatHeading,
                         ::testing::Values(HeadingCase{"45    ", "45 minutes."},
                                           HeadingCase{"65535 ", "6 weeks, 3 days, 12 hours and 15 minutes."},
                                           HeadingCase{"0     ", ""}));

struct EchoCase {
  const char* name;
  std::string remote;                    // arrives at once
  std::string local;                     // typed at once
  std::string body;                      // the bytes the caller receives up to the restore
  std::string row5;                      // the local chat screen's first chat row (CP437, from column 1)
  std::vector<std::uint8_t> attributes;  // of row 5, from column 1
  int cursor_x, cursor_y;
};

class ChatEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(ChatEcho, BothSidesSeeEveryByte) {
  const EchoCase& c = GetParam();
  ChatFixture f;
  f.CaptureAtFirstWait();
  f.line.Type(c.remote);
  for (const char key : c.local) {
    if (key == '\x01')
      f.keyboard.Extended(72);  // cursor up
    else
      f.keyboard.Type(std::string(1, key));
  }
  f.keyboard.Type(kEsc, kMinute + kMinute / 2);
  SysopChat(f.door);

  const std::string heading = kGrey + kClear + Heading("45 minutes.");
  ASSERT_GE(f.line.sent.size(), heading.size() + c.body.size());
  EXPECT_EQ(Hex(f.line.sent.substr(heading.size(), c.body.size())), Hex(c.body));
  // Then the restore begins.
  EXPECT_EQ(Hex(f.line.sent.substr(heading.size() + c.body.size(), kGrey.size() + kClear.size())), Hex(kGrey + kClear));
  ASSERT_EQ(f.rows_at_first_wait.size(), 6u);
  EXPECT_EQ(f.rows_at_first_wait[4].substr(0, Utf8Glyphs(c.row5).size()), Utf8Glyphs(c.row5));
  for (std::size_t i = 0; i < c.attributes.size(); ++i) {
    EXPECT_EQ(f.attributes_at_first_wait[i], c.attributes[i]) << "column " << i + 1;
  }
  EXPECT_EQ(f.cursor_x, c.cursor_x);
  EXPECT_EQ(f.cursor_y, c.cursor_y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChatEcho,
    ::testing::Values(
        // Each turn handles the caller's byte first, then the operator's key.
        EchoCase{"RemoteCyanLocalLightCyan",
                 "hi",
                 "yo",
                 kCyan + "h" + kLightCyan + "y" + kCyan + "i" + kLightCyan + "o" + kEsc,
                 "hyio ",
                 {0x03, 0x0B, 0x03, 0x0B, 0x07},
                 5,
                 5},
        EchoCase{"RemoteCrStartsANewLineOnBothSides",
                 "a\rb",
                 "",
                 kCyan + "a\r\r\nb" + kLightCyan + kEsc,
                 "a ",
                 {0x03, 0x07},
                 2,
                 6},
        EchoCase{"LocalCrStartsANewLineOnBothSides", "", "a\r", kLightCyan + "a\r\r\n" + kEsc, "a ", {0x0B}, 1, 6},
        // The caller's terminal erases on its own BS; only the local screen needs the blank.
        EchoCase{"LocalBsErasesTheCharacter", "", "ab\b", kLightCyan + "ab\b" + kEsc, "a  ", {0x0B, 0x0B}, 2, 5},
        EchoCase{
            "RemoteBsErasesTheCharacter", "ab\b", "", kCyan + "ab\b" + kLightCyan + kEsc, "a  ", {0x03, 0x03}, 2, 5},
        // DEL, as telnet clients send the backspace key, erases like BS on both screens.
        EchoCase{"RemoteDelErasesLikeBs", "ab\x7F", "", kCyan + "ab\b" + kLightCyan + kEsc, "a  ", {0x03, 0x03}, 2, 5},
        EchoCase{"LocalDelErasesLikeBs", "", "ab\x7F", kLightCyan + "ab\b" + kEsc, "a  ", {0x0B, 0x0B}, 2, 5},
        // An extended key echoes as its 0 and then its scan code (72, 'H').
        EchoCase{"ExtendedKeyEchoesBothHalves",
                 "",
                 "\x01",
                 kLightCyan + std::string("\0H", 2) + kEsc,
                 std::string("\0H", 2),
                 {0x0B, 0x0B},
                 3,
                 5},
        EchoCase{"ControlBytesGoOutAsTheyCame",
                 std::string("\x07\x00", 2),
                 "",
                 kCyan + std::string("\x07\x00", 2) + kLightCyan + kEsc,
                 std::string("\0", 1),
                 {0x03},
                 2,
                 5}),
    [](const ::testing::TestParamInfo<EchoCase>& p) { return std::string(p.param.name); });

struct EndCase {
  const char* name;
  std::vector<Timed> remote;
  std::vector<Timed> local;
  std::string body;
  bool remote_left;
  bool local_left;
};

class ChatEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ChatEnd, EscFromEitherSide) {
  const EndCase& c = GetParam();
  ChatFixture f;
  for (const Timed& t : c.remote) f.line.Type(std::string(1, static_cast<char>(t.byte)), t.at_ms);
  for (const Timed& t : c.local) f.keyboard.Type(std::string(1, static_cast<char>(t.byte)), t.at_ms);
  SysopChat(f.door);
  const std::string heading = kGrey + kClear + Heading("45 minutes.");
  EXPECT_EQ(Hex(f.line.sent.substr(heading.size(), c.body.size() + kGrey.size())), Hex(c.body + kGrey));
  EXPECT_EQ(f.line.InputLeft(), c.remote_left);
  EXPECT_EQ(f.keyboard.KeysLeft(), c.local_left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChatEnd,
    ::testing::Values(
        EndCase{"LocalEsc", {{2 * kMinute, 'r'}}, {{0, 0x1B}}, kLightCyan + kEsc, true, false},
        EndCase{"RemoteEsc", {{0, 0x1B}}, {{2 * kMinute, 'z'}}, kCyan + kEsc, false, true},
        EndCase{
            "RemoteByteThenLocalEscInOneTurn", {{0, 'r'}}, {{0, 0x1B}}, kCyan + "r" + kLightCyan + kEsc, false, false},
        // The operator's key of the same turn replaces the caller's ESC: the chat goes on.
        EndCase{"RemoteEscThenALocalKeyInOneTurnGoesOn",
                {{0, 0x1B}},
                {{0, 'k'}, {kMinute, 'z'}, {kMinute, 0x1B}},
                kCyan + kEsc + kLightCyan + "kz" + kEsc,
                false,
                false}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

TEST(SysopChat, LocalModeShowsOnlyTheOperatorsKeys) {
  ChatFixture f;
  f.door.active_port = kLocalPort;
  f.CaptureAtFirstWait();
  f.line.Type("caller");
  f.keyboard.Type("sysop");
  f.keyboard.Type(kEsc, kMinute + 1);
  SysopChat(f.door);
  EXPECT_EQ(f.line.sent, "");
  EXPECT_TRUE(f.line.InputLeft());
  ASSERT_EQ(f.rows_at_first_wait.size(), 6u);
  EXPECT_EQ(f.rows_at_first_wait[4].substr(0, 6), "sysop ");
}

TEST(SysopChat, RestoresTheGameScreenAndTheCursor) {
  ChatFixture f;
  for (int column = 1; column <= 80; ++column)
    f.console.PutCell(column, 24, static_cast<std::uint8_t>('A' + column % 26), 0x2E);
  const std::string row25 = f.ScreenRow(25);
  f.line.Type("hello\r");
  f.keyboard.Type("there", 10);
  f.keyboard.Type(kEsc, kMinute);
  const VideoMemory before = f.console.Video();

  SysopChat(f.door);

  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
      if (row == 24 && column == 80) {
        EXPECT_EQ(f.console.CharAt(column, row), ' ');  // the repaint leaves it blank
        continue;
      }
      ASSERT_EQ(f.console.CharAt(column, row), before[at]) << column << "," << row;
      ASSERT_EQ(f.console.AttributeAt(column, row), before[at + 1]) << column << "," << row;
    }
  }
  EXPECT_EQ(f.ScreenRow(25), row25);
  EXPECT_EQ(f.console.WhereX(), 7);
  EXPECT_EQ(f.console.WhereY(), 3);
  // Grey, cleared, the cursor at the noted place, then the repaint clears and redraws.
  const std::size_t restore = f.line.sent.find(kEsc + kGrey + kClear);
  ASSERT_NE(restore, std::string::npos);
  EXPECT_EQ(f.line.sent.substr(restore + 1, kGrey.size() + kClear.size() + 6 + kClear.size()),
            kGrey + kClear + "\x1B[3;7H" + kClear);
  EXPECT_EQ(f.line.sent.substr(f.line.sent.size() - 6), "\x1B[3;7H");
}

struct AfterChatCase {
  const char* name;
  int chat_minutes;
  const char* minutes_left_after;
  int beeps;  // the inactivity warning, when the chat brought the count to 5
};

class ChatInsideAWait : public ::testing::TestWithParam<AfterChatCase> {};

TEST_P(ChatInsideAWait, TheNextTickCountsTheChatsMinutesModulo60) {
  const AfterChatCase& c = GetParam();
  ChatFixture f;
  f.clock.SetMinute(0);
  TimeAccountingStart(f.door);
  f.door.hooks[0] = SysopChat;
  f.keyboard.Extended(59);
  f.keyboard.Type(kEsc, c.chat_minutes * kMinute);
  f.keyboard.Type("q", c.chat_minutes * kMinute + 100);
  EXPECT_EQ(Freadkey(f.door), 'q');
  EXPECT_EQ(f.door.minutes_left_text, c.minutes_left_after);
  EXPECT_EQ(f.keyboard.beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChatInsideAWait,
                         ::testing::Values(AfterChatCase{"ThreeMinutes", 3, "42    ", 0},
                                           AfterChatCase{"FourMinutesWarns", 4, "41    ", 2},
                                           AfterChatCase{"AnHourIsLost", 60, "45    ", 0},
                                           AfterChatCase{"SixtyOneMinutesCountOne", 61, "44    ", 0}),
                         [](const ::testing::TestParamInfo<AfterChatCase>& p) { return std::string(p.param.name); });

// A keyboard that fails the test once it is polled far more often than anybody types:
// a chat that spins instead of waiting is caught here rather than hanging.
class PollLimitKeyboard final : public ConsoleBackend {
 public:
  explicit PollLimitKeyboard(ScriptedKeyboard& keys) : keys_(keys) {}
  int polls = 0;
  void Present(const VideoMemory& video, int column, int row) override { keys_.Present(video, column, row); }
  void PollKeys(std::deque<std::uint8_t>& out, int timeout_ms) override {
    if (++polls > 1000) throw std::runtime_error("the chat polls without waiting");
    keys_.PollKeys(out, timeout_ms);
  }
  int InputFd() const override { return keys_.InputFd(); }

 private:
  ScriptedKeyboard& keys_;
};

TEST(SysopChat, AnIdleChatBlocksInsteadOfSpinning) {
  FakeClock clock;
  ScriptedKeyboard keys{clock};
  PollLimitKeyboard keyboard{keys};
  ScriptedLine line{clock};
  Console console{keyboard, clock};
  Door door{console, clock};
  DoorLayerDefaults(door);
  door.line = &line;
  door.active_port = 1;
  keys.input_fd = 5;
  line.input_fd = 6;
  keys.Type(kEsc, 30 * kMinute);

  SysopChat(door);

  // Half an hour of silence: a few long waits on both descriptors, not thousands of polls.
  EXPECT_LE(keyboard.polls, 40);
  ASSERT_FALSE(clock.waits.empty());
  EXPECT_LE(clock.waits.size(), 30u);
  for (const FakeClock::Wait& wait : clock.waits) {
    EXPECT_GE(wait.ms, 1000);
    EXPECT_EQ(wait.fds, (std::vector<int>{5, 6}));
  }
}

TEST(SysopChat, AKeyboardHoldingAHalfKeyIsAskedAgainSoon) {
  DoorFixture f;
  f.keyboard.input_fd = 5;
  f.keyboard.wait_limit_ms = 25;  // a lone ESC waiting for its timeout
  f.keyboard.Type(kEsc, 10 * kMinute);
  SysopChat(f.door);
  ASSERT_FALSE(f.clock.waits.empty());
  for (const FakeClock::Wait& wait : f.clock.waits) EXPECT_LE(wait.ms, 25);
}

// The caller's lone ESC waits in the line for its timeout; the chat must ask again by
// then, or it would end only when the next byte came.
TEST(SysopChat, ALineHoldingALoneEscIsAskedAgainSoon) {
  DoorFixture f;
  f.Remote('A');
  f.keyboard.input_fd = 5;
  f.line.input_fd = 6;
  f.line.held_due_ms = 30;
  f.line.Type(kEsc, 10 * kMinute);
  SysopChat(f.door);
  ASSERT_FALSE(f.clock.waits.empty());
  for (const FakeClock::Wait& wait : f.clock.waits) EXPECT_LE(wait.ms, 30);
}

// Signal flags raised by a test are cleared again whatever the test does.
struct SignalFlags {
  ~SignalFlags() { RaiseFlagsForTest(false, false, false); }
};

struct LostCase {
  const char* name;
  bool by_sighup;     // otherwise the carrier drops
  int keyboard_fd;    // -1: no keyboard to wait on
  bool chat_goes_on;  // until the operator's ESC
};

class ChatOnADeadLine : public ::testing::TestWithParam<LostCase> {};

TEST_P(ChatOnADeadLine, NeverHangsAndTheNextPassReportsTheCarrier) {
  const LostCase& c = GetParam();
  const SignalFlags reset;
  ChatFixture f;
  std::size_t chat_waits = 0;
  f.door.hooks[0] = [&](Door& door) {
    SysopChat(door);
    chat_waits = f.clock.waits.size();
  };
  f.keyboard.input_fd = c.keyboard_fd;
  f.line.input_fd = 6;
  f.keyboard.Extended(59);
  f.keyboard.Type("x", 3 * kMinute);
  f.keyboard.Type(kEsc, 5 * kMinute);
  f.clock.on_wait = [&] {
    if (f.clock.now_ms < kMinute) return;
    if (c.by_sighup)
      RaiseFlagsForTest(true, false, false);
    else
      f.line.carrier = false;
  };
  int code = -1;
  try {
    Freadkey(f.door);
  } catch (const ProgramExit& stop) {
    code = stop.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(f.ScreenRow(1).substr(0, 28), "Error 1:No carrier detected.");
  EXPECT_EQ(f.keyboard.KeysLeft(), !c.chat_goes_on);
  // The chat waited on both until the line died, then on the keyboard alone.
  ASSERT_GE(chat_waits, c.chat_goes_on ? 2u : 1u);
  EXPECT_EQ(f.clock.waits.front().fds, (std::vector<int>{c.keyboard_fd, 6}));
  for (std::size_t i = 1; i < chat_waits; ++i) {
    EXPECT_EQ(f.clock.waits[i].fds, (std::vector<int>{c.keyboard_fd, -1})) << "wait " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChatOnADeadLine,
                         ::testing::Values(LostCase{"CarrierDropsNoKeyboard", false, -1, false},
                                           LostCase{"SighupNoKeyboard", true, -1, false},
                                           LostCase{"CarrierDropsTheOperatorEndsIt", false, 5, true},
                                           LostCase{"SighupTheOperatorEndsIt", true, 5, true}),
                         [](const ::testing::TestParamInfo<LostCase>& p) { return std::string(p.param.name); });

TEST(SysopChat, SigtermEndsTheProgramDuringTheChat) {
  const SignalFlags reset;
  ChatFixture f;
  f.keyboard.Type(kEsc, 10 * kMinute);
  f.clock.on_wait = [] { RaiseFlagsForTest(false, true, false); };
  int code = -1;
  try {
    SysopChat(f.door);
  } catch (const ProgramExit& stop) {
    code = stop.code;
  }
  EXPECT_EQ(code, kExitTerminated);
  EXPECT_TRUE(f.keyboard.KeysLeft());
}

}  // namespace
}  // namespace zb::test
