// The telnet line on a socket pair: the character-mode offer and the window-size question
// at open, FF doubled on the way out, the filter on the way in, a lost connection, and the
// questions (terminal type, cursor position) that decide the character set.
#include "platform/telnet_line.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/fakes.hpp"
#include "support/peer_read.hpp"

namespace zb {
namespace {

class TelnetLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    line = std::make_unique<TelnetLine>(sv[0]);
    line->ChooseCharset(CharsetChoice::kCp437);  // no terminal-type question here
    std::string cause;
    ASSERT_TRUE(line->Open(cause)) << cause;
  }
  void TearDown() override {
    line.reset();
    ::close(sv[0]);
    if (sv[1] >= 0) ::close(sv[1]);
  }
  int sv[2] = {-1, -1};
  std::unique_ptr<TelnetLine> line;
};

TEST_F(TelnetLineTest, OffersEchoAndSuppressGoAheadAndAsksTheWindowAtOpenOnly) {
  EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), "FF FB 01 FF FB 03 FF FD 1F");
  std::string cause;
  EXPECT_TRUE(line->Open(cause));
  EXPECT_EQ(test::PeerRead(sv[1]), "") << "a second Open sends nothing again";
}

TEST_F(TelnetLineTest, OutputDoublesFfOnly) {
  test::PeerRead(sv[1]);
  for (const char c : std::string("a\xff\r\n\x1b[0m\xfe")) line->SendChar(static_cast<std::uint8_t>(c));
  line->Flush();
  EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), test::Hex("a\xff\xff\r\n\x1b[0m\xfe"));
}

TEST_F(TelnetLineTest, InputIsFilteredAcrossReads) {
  // The client's answers to the offer, a key, and a line end split over two writes.
  const std::string first("\xff\xfd\x01\xff\xfd\x03j\r");
  const std::string second("\0\xff", 2);
  const std::string third("\xff", 1);
  std::string got;
  for (const std::string& part : {first, second, third}) {
    ASSERT_EQ(::write(sv[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    while (line->DataReady()) got.push_back(static_cast<char>(line->ReadChar()));
  }
  EXPECT_EQ(test::Hex(got), test::Hex("j\r\xff"));
  EXPECT_TRUE(line->Carrier());
}

// A subnegotiation with no end stops swallowing the caller's keys, and the sysop hears of it.
TEST_F(TelnetLineTest, ASubnegotiationWithNoEndIsEndedAndNoted) {
  EXPECT_EQ(line->SysopNote(), "");
  const std::string hostile = std::string("\xff\xfa\x18", 3) + std::string(3 * kTelnetSubMost, 'x') + "k";
  std::string got;
  for (std::size_t at = 0; at < hostile.size(); at += 512) {
    const std::string part = hostile.substr(at, 512);
    ASSERT_EQ(::write(sv[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    while (line->DataReady()) got.push_back(static_cast<char>(line->ReadChar()));
  }
  EXPECT_EQ(got, std::string(2 * kTelnetSubMost + 1, 'x') + "k");
  EXPECT_NE(line->SysopNote().find("1 subnegotiation(s) with no end"), std::string::npos) << line->SysopNote();
}

TEST_F(TelnetLineTest, NegotiationOnlyReadIsNoKeyAndClosingIsLost) {
  ASSERT_EQ(::write(sv[1], "\xff\xfb\x18", 3), 3);
  EXPECT_FALSE(line->DataReady());
  ::close(sv[1]);
  sv[1] = -1;
  EXPECT_FALSE(line->Carrier());
}

// The caller's answers are in the socket before the line opens, as a client that answers
// at once would have them there by the time the line reads.
struct TypeCase {
  const char* name;
  CharsetChoice choice;
  std::string answers;    // what the caller's client and terminal send
  std::string door_asks;  // after the character-mode offer and the window question
  bool utf8;
  std::string type;
};

const std::string kIs = std::string("\xff\xfa\x18\x00", 4);
const std::string kWillType = "\xff\xfb\x18";
const std::string kSe = "\xff\xf0";
// The type asked in one round trip, and the cursor asked before and after "ä" in UTF-8.
const std::string kAsk = "\xff\xfd\x18\xff\xfa\x18\x01\xff\xf0\r\x1b[6n\xC3\xA4\x1b[6n\r  \r";
const std::string kAskType = "\xff\xfd\x18\xff\xfa\x18\x01\xff\xf0";
const std::string kOneColumn = "\x1b[3;1R\x1b[3;2R";
const std::string kTwoColumns = "\x1b[3;1R\x1b[3;3R";

// clang-format off
const TypeCase kTypeCases[] = {
    {"Xterm", CharsetChoice::kAsk, kWillType + kIs + "xterm" + kSe, kAsk, true, "xterm"},
    {"XtermVariantInCapitals", CharsetChoice::kAsk, kWillType + kIs + "XTERM-256COLOR" + kSe, kAsk, true,
     "XTERM-256COLOR"},
    {"Tmux", CharsetChoice::kAsk, kWillType + kIs + "tmux-256color" + kSe, kAsk, true, "tmux-256color"},
    {"Ansi", CharsetChoice::kAsk, kWillType + kIs + "ANSI" + kSe, kAsk, false, "ANSI"},
    {"Syncterm", CharsetChoice::kAsk, kWillType + kIs + "syncterm" + kSe, kAsk, false, "syncterm"},
    {"Refused", CharsetChoice::kAsk, "\xff\xfc\x18", kAsk, false, ""},
    {"NoAnswerInTime", CharsetChoice::kAsk, "", kAsk, false, ""},
    // What the terminal shows outweighs what it is called.
    {"Cp437TerminalCalledXterm", CharsetChoice::kAsk, kWillType + kIs + "xterm" + kSe + kTwoColumns, kAsk, false,
     "xterm"},
    {"Utf8TerminalCalledAnsi", CharsetChoice::kAsk, kOneColumn + kWillType + kIs + "ANSI" +
     kSe, kAsk, true, "ANSI"},
    {"CursorAloneWithoutType", CharsetChoice::kAsk, "\xff\xfc\x18" + kOneColumn, kAsk, true, ""},
    // Reports on two rows, or a move of three columns, say nothing: the type decides.
    {"ReportsThatSayNothing", CharsetChoice::kAsk, kWillType + kIs + "xterm" + kSe + "\x1b[3;1R\x1b[4;2R", kAsk,
     true, "xterm"},
    {"ForcedCp437AsksNothing", CharsetChoice::kCp437, kWillType + kIs + "xterm" + kSe, "", false, ""},
    // The type alone, with nothing written on the caller's screen.
    {"TypeOnlyXterm", CharsetChoice::kAskTypeOnly, kWillType + kIs + "xterm" + kSe, kAskType, true, "xterm"},
    {"TypeOnlySyncterm", CharsetChoice::kAskTypeOnly, kWillType + kIs + "syncterm" + kSe, kAskType, false,
     "syncterm"},
    {"TypeOnlyRefused", CharsetChoice::kAskTypeOnly, "\xff\xfc\x18", kAskType, false, ""},
    {"ForcedUtf8AsksNothing", CharsetChoice::kUtf8, "", "", true, ""},
};
// clang-format on

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class TerminalTypeQuestion : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TerminalTypeQuestion, DecidesTheCharacterSet) {
  const TypeCase& c = GetParam();
  ::signal(SIGPIPE, SIG_IGN);
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  ASSERT_EQ(::write(sv[1], c.answers.data(), c.answers.size()), static_cast<ssize_t>(c.answers.size()));
  {
    TelnetLine line(sv[0]);
    line.ChooseCharset(c.choice);
    std::string cause;
    ASSERT_TRUE(line.Open(cause)) << cause;
    EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), test::Hex("\xff\xfb\x01\xff\xfb\x03\xff\xfd\x1f" + c.door_asks));
    EXPECT_EQ(line.Utf8(), c.utf8);
    EXPECT_EQ(line.TerminalType(), c.type);
    EXPECT_FALSE(line.DataReady()) << "the answers left a key behind";
    EXPECT_FALSE(line.TakeCharsetSwitch()) << "nothing was on the caller's screen yet";
  }
  ::close(sv[0]);
  ::close(sv[1]);
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalTypeQuestion, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& p) { return std::string(p.param.name); });

// Answers that come after the open still decide: the line switches and says so once. A
// type alone waits a moment for the cursor reports the terminal sends after it.
TEST(TelnetLateAnswer, SwitchesTheLineAndAsksForARepaintOnce) {
  ::signal(SIGPIPE, SIG_IGN);
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  {
    TelnetLine line(sv[0]);
    std::int64_t now = 0;
    line.SetMonotonicClock([&now] { return now; });
    std::string cause;
    ASSERT_TRUE(line.Open(cause)) << cause;  // nothing came within the wait
    EXPECT_FALSE(line.Utf8());
    test::PeerRead(sv[1]);
    now = 5000;
    // The cursor report split across two reads, a key typed after it.
    const std::string late = kWillType + kIs + "xterm" + kSe + "\x1b[3;1R\x1b[3";
    ASSERT_EQ(::write(sv[1], late.data(), late.size()), static_cast<ssize_t>(late.size()));
    EXPECT_FALSE(line.DataReady());
    EXPECT_FALSE(line.TakeCharsetSwitch()) << "decided before a cursor report could follow the type";
    EXPECT_EQ(line.HeldInputDueMs(), 250) << "the key wait must wake for the decision";
    now += 250;
    EXPECT_TRUE(line.TakeCharsetSwitch());
    EXPECT_TRUE(line.Utf8()) << "the type decides while no cursor report is whole";
    EXPECT_FALSE(line.TakeCharsetSwitch());
    ASSERT_EQ(::write(sv[1], ";3Rk", 4), 4);
    ASSERT_TRUE(line.DataReady());
    EXPECT_EQ(line.ReadChar(), 'k');
    EXPECT_FALSE(line.Utf8()) << "two columns: the terminal shows code page 437";
    EXPECT_TRUE(line.TakeCharsetSwitch());
    EXPECT_EQ(test::PeerRead(sv[1]), "") << "a type given with its agreement is not asked again";
  }
  ::close(sv[0]);
  ::close(sv[1]);
}

TEST(TelnetWindowSize, TheClientsAnswerGivesColumnsAndRows) {
  const struct {
    std::string sub;  // after IAC SB NAWS
    int columns, rows;
  } cases[] = {
      {std::string("\x00\x50\x00\x19", 4), 80, 25},
      {std::string("\x00\x3c\x00\x10", 4), 60, 16},
      {std::string("\x01\xff\xff\x00\x30", 5), 511, 48},  // FF doubled on the wire
      {std::string("\x00\x50", 2), 0, 0},                 // too short: not known
  };
  for (const auto& c : cases) {
    ::signal(SIGPIPE, SIG_IGN);
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    {
      TelnetLine line(sv[0]);
      line.ChooseCharset(CharsetChoice::kCp437);
      std::string cause;
      ASSERT_TRUE(line.Open(cause)) << cause;
      const std::string answer = "\xff\xfb\x1f\xff\xfa\x1f" + c.sub + "\xff\xf0";
      ASSERT_EQ(::write(sv[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
      EXPECT_FALSE(line.DataReady());
      EXPECT_EQ(line.Window().columns, c.columns) << test::Hex(c.sub);
      EXPECT_EQ(line.Window().rows, c.rows) << test::Hex(c.sub);
    }
    ::close(sv[0]);
    ::close(sv[1]);
  }
}

}  // namespace
}  // namespace zb
