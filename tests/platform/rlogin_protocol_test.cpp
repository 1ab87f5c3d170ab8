// The rlogin start-up and the window-size messages: the fields come out, a start-up that
// breaks the form or a bound is refused, and the caller's bytes pass the same whether the
// stream comes at once or byte by byte.
#include "platform/rlogin_protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.hpp"

namespace zb {
namespace {

using namespace std::string_literals;

// Returns only what this one call let through, while the state stays in `protocol`. Joining the
// results of several calls therefore gives the whole output of a split stream.
std::string Feed(RloginProtocol& protocol, const std::string& in) {
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> bytes(in.begin(), in.end());
  protocol.Feed(bytes, out);
  return std::string(out.begin(), out.end());
}

// A leading NUL, then client user, server user and terminal, each ended by a NUL. It must stay
// above kStartups, which copies it: objects of one file are initialised in the order they are
// written.
const std::string kStartup = "\0secret\0[SYN]Anna\0ansi-bbs/115200\0"s;

// The fields are compared only for rows that reach kData; the others leave them empty. The client
// user has no column here and is checked by the tests further down.
struct StartupCase {
  const char* name;
  std::string in;
  // A start-up that merely stops early stays in kStartup, since more bytes may come. Only a broken
  // form or a passed bound gives kRefused, and there the row needs no closing NUL: one byte over
  // the bound is enough.
  RloginProtocol::Phase phase;
  std::string server_user;  // when the start-up is complete
  std::string terminal;
  // What follows the slash in the terminal field: "ansi-bbs/115200" gives "ansi-bbs" and "115200",
  // and "xterm" leaves this empty.
  std::string speed;
  std::string after;  // the caller's bytes that followed it
};

// clang-format off
const StartupCase kStartups[] = {
    {"a gate's start-up", kStartup, RloginProtocol::Phase::kData, "[SYN]Anna", "ansi-bbs", "115200", ""},
    {"keys right behind it", kStartup + "K\r", RloginProtocol::Phase::kData, "[SYN]Anna", "ansi-bbs", "115200", "K\r"},
    {"a terminal without speed", "\0s\0u\0xterm\0"s, RloginProtocol::Phase::kData, "u", "xterm", "", ""},
    {"empty fields", "\0\0\0\0"s, RloginProtocol::Phase::kData, "", "", "", ""},
    {"cut before the end", "\0secret\0[SYN]Anna\0ansi"s, RloginProtocol::Phase::kStartup, "", "", "", ""},
    {"no leading NUL", "secret\0[SYN]Anna\0ansi\0"s, RloginProtocol::Phase::kRefused, "", "", "", ""},
    {"no NULs at all", "hello there\r\n", RloginProtocol::Phase::kRefused, "", "", "", ""},
    {"client user over its bound", "\0"s + std::string(kRloginUserMost + 1, 'x'), RloginProtocol::Phase::kRefused, "",
     "", "", ""},
    {"client user at its bound", "\0"s + std::string(kRloginUserMost, 'x') + "\0u\0t\0"s,
     RloginProtocol::Phase::kData, "u", "t", "", ""},
    {"server user over its bound", "\0s\0"s + std::string(kRloginUserMost + 1, 'x'), RloginProtocol::Phase::kRefused,
     "", "", "", ""},
    {"terminal over its bound", "\0s\0u\0"s + std::string(kRloginTerminalMost + 1, 'x'),
     RloginProtocol::Phase::kRefused, "", "", "", ""},
};
// clang-format on

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class RloginStartups : public ::testing::TestWithParam<StartupCase> {};

// The split run puts a call boundary between every two bytes, so it fails if the protocol loses
// its place in a field or counts a field's length per call.
TEST_P(RloginStartups, WholeAndByteByByte) {
  const StartupCase& c = GetParam();
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "byte by byte" : "at once");
    RloginProtocol protocol;
    std::string after;
    if (split) {
      for (const char b : c.in) after += Feed(protocol, std::string(1, b));
    } else {
      after = Feed(protocol, c.in);
    }
    // Has to hold before the fields are looked at, as they are compared only for a complete
    // start-up.
    ASSERT_EQ(protocol.State(), c.phase);
    // A fault text exists exactly when the start-up was refused; one that is only unfinished must
    // not have one.
    EXPECT_EQ(protocol.Fault().empty(), c.phase != RloginProtocol::Phase::kRefused);
    if (c.phase != RloginProtocol::Phase::kData) {
      EXPECT_EQ(after, "");
      // Goes on to the split run. A return here would leave the byte-by-byte half untested for
      // each row that does not reach kData.
      continue;
    }
    EXPECT_EQ(protocol.Startup().server_user, c.server_user);
    EXPECT_EQ(protocol.Startup().terminal_type, c.terminal);
    EXPECT_EQ(protocol.Startup().speed, c.speed);
    // Compared as hex so that control bytes such as the \r in "K\r" can be read when the check
    // fails.
    EXPECT_EQ(test::Hex(after), test::Hex(c.after));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RloginStartups, ::testing::ValuesIn(kStartups));

// The field is needed to judge the caller, so it must be kept, but the fault text must not repeat
// it, not even when this field is what caused the refusal.
TEST(RloginStartup, TheClientUserIsKeptAndNeverInTheFault) {
  RloginProtocol protocol;
  Feed(protocol, "\0Tr0ub4dor-3\0[SYN]Anna\0ansi\0"s);
  EXPECT_EQ(protocol.Startup().client_user, "Tr0ub4dor-3");

  RloginProtocol refused;
  // The eleven characters in front of kRloginUserMost more put the field over its bound, so the
  // refusal falls in the field that holds the text searched for below.
  Feed(refused, "\0Tr0ub4dor-3"s + std::string(kRloginUserMost, 'x'));
  ASSERT_EQ(refused.State(), RloginProtocol::Phase::kRefused);
  EXPECT_EQ(std::string(refused.Fault()).find("Tr0ub4dor"), std::string::npos);
}

TEST(RloginStartup, TheClientUserCanBeForgottenAndTheRestStays) {
  RloginProtocol protocol;
  Feed(protocol, "\0Tr0ub4dor-3\0[SYN]Anna\0ansi\0"s);
  // Forgetting clears one field and must not set the protocol back: the "k" fed afterwards still
  // passes as the caller's byte and is not taken for a new start-up.
  protocol.ForgetClientUser();
  EXPECT_EQ(protocol.Startup().client_user, "");
  EXPECT_EQ(protocol.Startup().server_user, "[SYN]Anna");
  EXPECT_EQ(Feed(protocol, "k"), "k");
}

TEST(RloginStartup, NothingIsTakenOnceRefused) {
  RloginProtocol protocol;
  // The first byte is not a NUL, so the refusal comes at once and the well-formed remainder of the
  // same call must be ignored. The next line tries a full start-up in a new call; if either were
  // accepted, "abc" would come out.
  EXPECT_EQ(Feed(protocol, "x\0s\0u\0t\0abc"s), "");
  EXPECT_EQ(Feed(protocol, "\0s\0u\0t\0abc"s), "");
  EXPECT_EQ(protocol.State(), RloginProtocol::Phase::kRefused);
}

// These rows run after a completed start-up. Many hold a piece of FF FF s s that turns out not to
// be a message, and those bytes must come out unchanged and in order.
struct DataCase {
  const char* name;
  // In "three FFs before a message" the first FF belongs to the caller: the match has to move on
  // by one byte and begin again at the second FF, or the message would be missed.
  std::string in;
  std::string out;
  // On the wire the rows come first: 00 19 00 50 is 25 rows and 80 columns. As 0 means "no
  // message", a row cannot expect a message with 0 columns.
  int columns;  // of the last window message; 0 when none came
  int rows;
};

// clang-format off
const DataCase kData[] = {
    {"plain keys pass", "abc\r\x1b[A", "abc\r\x1b[A", 0, 0},
    {"a window message is taken out", "a\xff\xffss\x00\x19\x00\x50\x02\x80\x01\x90" "b"s, "ab", 80, 25},
    {"the last of two counts", "\xff\xffss\x00\x18\x00\x50\0\0\0\0\xff\xffss\x00\x32\x00\x84\0\0\0\0"s, "", 132, 50},
    {"a lone FF is the caller's", "a\xff" "b", "a\xff" "b", 0, 0},
    {"FF FF then another byte", "\xff\xff" "a", "\xff\xff" "a", 0, 0},
    {"FF FF s then another byte", "\xff\xffsa", "\xff\xffsa", 0, 0},
    {"FF FF s FF", "\xff\xffs\xff" "a", "\xff\xffs\xff" "a", 0, 0},
    {"three FFs before a message", "\xff\xff\xffss\x00\x19\x00\x50\0\0\0\0"s, "\xff", 80, 25},
    {"NUL and control bytes pass", "\0\x01\x7f"s, "\0\x01\x7f"s, 0, 0},
};
// clang-format on

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

class RloginData : public ::testing::TestWithParam<DataCase> {};

TEST_P(RloginData, WholeAndByteByByte) {
  const DataCase& c = GetParam();
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "byte by byte" : "at once");
    RloginProtocol protocol;
    // Window messages belong to the data phase, so a minimal start-up goes in first. Its output is
    // dropped, and each run needs its own because the protocol object is new.
    Feed(protocol, "\0s\0u\0t\0"s);
    ASSERT_EQ(protocol.State(), RloginProtocol::Phase::kData);
    std::string out;
    if (split) {
      for (const char b : c.in) out += Feed(protocol, std::string(1, b));
    } else {
      out = Feed(protocol, c.in);
    }
    // Bytes held back as a possible message must all be out by now. For "FF FF s then another
    // byte" the final "a" settles it and releases the three bytes before it.
    EXPECT_EQ(test::Hex(out), test::Hex(c.out));
    const std::optional<WindowSize> window = protocol.TakeWindow();
    EXPECT_EQ(window.has_value(), c.columns != 0);
    if (window) {
      EXPECT_EQ(window->columns, c.columns);
      EXPECT_EQ(window->rows, c.rows);
    }
    // Taking the size also clears it, so one message is reported once.
    EXPECT_FALSE(protocol.TakeWindow().has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RloginData, ::testing::ValuesIn(kData));

}  // namespace
}  // namespace zb
