// The telnet line on a socket pair: the character-mode offer at open, FF doubled on the
// way out, the filter on the way in, a lost connection, and the terminal-type question
// that decides the character set.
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

TEST_F(TelnetLineTest, OffersEchoAndSuppressGoAheadAtOpenOnly) {
  EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), "FF FB 01 FF FB 03");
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
  std::string answers;    // what the caller's client sends
  std::string door_asks;  // after the character-mode offer
  bool utf8;
  std::string type;
};

const std::string kIs = std::string("\xff\xfa\x18\x00", 4);
const std::string kWillType = "\xff\xfb\x18";
const std::string kDoType = "\xff\xfd\x18";
const std::string kSend = "\xff\xfa\x18\x01\xff\xf0";

// clang-format off
const TypeCase kTypeCases[] = {
    {"Xterm", CharsetChoice::kAsk, kWillType + kIs + "xterm\xff\xf0", kDoType + kSend, true, "xterm"},
    {"XtermVariantInCapitals", CharsetChoice::kAsk, kWillType + kIs + "XTERM-256COLOR\xff\xf0", kDoType + kSend, true,
     "XTERM-256COLOR"},
    {"Tmux", CharsetChoice::kAsk, kWillType + kIs + "tmux-256color\xff\xf0", kDoType + kSend, true, "tmux-256color"},
    {"Ansi", CharsetChoice::kAsk, kWillType + kIs + "ANSI\xff\xf0", kDoType + kSend, false, "ANSI"},
    {"Syncterm", CharsetChoice::kAsk, kWillType + kIs + "syncterm\xff\xf0", kDoType + kSend, false, "syncterm"},
    {"Refused", CharsetChoice::kAsk, "\xff\xfc\x18", kDoType, false, ""},
    {"NoAnswerInTime", CharsetChoice::kAsk, "", kDoType, false, ""},
    {"ForcedCp437AsksNothing", CharsetChoice::kCp437, kWillType + kIs + "xterm\xff\xf0", "", false, ""},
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
    EXPECT_EQ(test::Hex(test::PeerRead(sv[1])), test::Hex("\xff\xfb\x01\xff\xfb\x03" + c.door_asks));
    EXPECT_EQ(line.Utf8(), c.utf8);
    EXPECT_EQ(line.TerminalType(), c.type);
    EXPECT_FALSE(line.DataReady()) << "the negotiation left a key behind";
  }
  ::close(sv[0]);
  ::close(sv[1]);
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalTypeQuestion, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zb
