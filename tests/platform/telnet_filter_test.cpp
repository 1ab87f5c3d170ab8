// The telnet input filter: what the caller typed comes out, the protocol does not, and a
// sequence split across reads is handled the same as in one piece.
#include "platform/telnet_filter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.hpp"

namespace zb {
namespace {

// The filter is passed by reference because its state must last from call to call: a lone IAC at
// the end of one read gives no output, and the first byte of the next read decides what it meant.
std::string Filter(TelnetFilter& filter, const std::string& in) {
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> bytes(in.begin(), in.end());
  filter.Feed(bytes, out);
  return std::string(out.begin(), out.end());
}

struct FilterCase {
  // Also becomes part of the test's name, where characters other than letters and digits turn into
  // underscores. Two names must therefore still differ after that change.
  const char* name;
  std::string in;
  std::string out;
};

// clang-format off
const FilterCase kCases[] = {
    {"plain text passes", "abc 123\x1b[A", "abc 123\x1b[A"},
    {"IAC IAC gives FF", std::string("a\xff\xff" "b"), std::string("a\xff" "b")},
    {"CR NUL gives CR", std::string("a\r\0b", 4), "a\rb"},
    {"CR LF gives CR", "a\r\nb", "a\rb"},
    {"lone LF stays", "a\nb", "a\nb"},
    {"CR CR LF gives two CRs", "\r\r\n", "\r\r"},
    {"NUL not after CR stays", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"WILL, WONT, DO, DONT removed with their option",
     std::string("\xff\xfb\x01" "a\xff\xfc\x03" "b\xff\xfd\x18" "c\xff\xfe\x1f" "d"), "abcd"},
    {"option byte FF is not data", std::string("\xff\xfd\xff" "a"), "a"},
    {"two-byte commands removed", std::string("\xff\xf1" "a\xff\xf9" "b\xff\xf6"), "ab"},
    {"subnegotiation removed", std::string("x\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0y", 11), "xy"},
    {"escaped FF inside subnegotiation", std::string("\xff\xfa\x18\xff\xff\x01\xff\xf0z"), "z"},
    {"broken subnegotiation ends at the next command", std::string("\xff\xfa\x18junk\xff\xfb\x01ok"), "ok"},
    {"negotiation between CR and LF keeps the pair", std::string("\r\xff\xfd\x01\n"), "\r"},
    {"FF from IAC IAC does not pair with a later LF", std::string("\r\xff\xff\n"), std::string("\r\xff\n")},
};
// clang-format on

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class TelnetFilterCases : public ::testing::TestWithParam<FilterCase> {};

// Two filters are used so that nothing left over from the whole run can help or spoil the split
// one. Split input is the hard case: for CR LF the filter must remember the CR into the next call
// to drop the LF.
TEST_P(TelnetFilterCases, WholeAndSplitByteByByte) {
  const FilterCase& c = GetParam();
  TelnetFilter whole;
  EXPECT_EQ(test::Hex(Filter(whole, c.in)), test::Hex(c.out));

  TelnetFilter split;
  std::string out;
  for (const char b : c.in) out += Filter(split, std::string(1, b));
  EXPECT_EQ(test::Hex(out), test::Hex(c.out)) << "fed one byte per read";
}

INSTANTIATE_TEST_SUITE_P(Telnet, TelnetFilterCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilterCase>& param_info) {
                           // GoogleTest accepts only letters, digits and underscores here, so "CR
                           // NUL gives CR" becomes "CR_NUL_gives_CR". The cast to unsigned char is
                           // needed because std::isalnum is undefined for negative values.
                           std::string n;
                           for (const char ch : std::string(param_info.param.name))
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

// The caller's negotiations are kept for the line, whole and split alike.
TEST(TelnetFilterAnswers, NegotiationsAndSubnegotiationsAreKept) {
  // The length is given because the data contains a NUL, at which the string would otherwise end.
  // The last "b" is a separate literal, since "\x1fb" would be read as one escape.
  const std::string in(
      "a\xff\xfb\x18\xff\xfa\x18\x00xt\xff\xffrm\xff\xf0\xff\xfc\x1f"
      "b",
      20);
  for (const bool split : {false, true}) {
    TelnetFilter filter;
    std::string data;
    if (split) {
      for (const char b : in) data += Filter(filter, std::string(1, b));
    } else {
      data = Filter(filter, in);
    }
    EXPECT_EQ(data, "ab");
    // Answers come in the order they arrived. The filter lives only for one pass of the loop, so
    // the three counted here belong to this input alone.
    const std::vector<TelnetAnswer> answers = filter.TakeAnswers();
    ASSERT_EQ(answers.size(), 3u) << "split " << split;
    EXPECT_EQ(answers[0].verb, kTelnetWill);
    EXPECT_EQ(answers[0].option, kTelnetOptionTerminalType);
    EXPECT_EQ(answers[1].verb, kTelnetSb);
    EXPECT_EQ(answers[1].option, kTelnetOptionTerminalType);
    // The option byte is not part of the data and the escaped FF FF counts as one byte, which
    // leaves six: 00, x, t, FF, r, m.
    EXPECT_EQ(answers[1].data, std::string("\0xt\xffrm", 6));
    EXPECT_EQ(answers[2].verb, kTelnetWont);
    EXPECT_EQ(answers[2].option, 0x1f);
    // The first call handed the answers over, so none may be reported twice.
    EXPECT_TRUE(filter.TakeAnswers().empty());
  }
}

// A subnegotiation with no IAC SE is ended at its bound, and the caller's bytes after it
// count again; one that ends within the bound is an answer as before.
TEST(TelnetFilterAnswers, ASubnegotiationThatNeverEndsIsEndedAtItsBound) {
  const std::string open("\xff\xfa\x18", 3);
  // The bound counts the option byte too, hence the minus one: after `open` and this string, the
  // subnegotiation is exactly full.
  const std::string inside(kTelnetSubMost - 1, 'x');  // with the option byte: the bound
  // Makes kTelnetSubMost escaped pairs, each standing for one byte of content. One pair is too
  // many beside the option byte, so it falls outside and reaches the caller's data as a single FF.
  const std::string escaped_ffs(2 * kTelnetSubMost, '\xff');
  struct Case {
    std::string in;
    std::string data;
    // Counts only subnegotiations cut off at the bound. Such a one leaves no answer, so in these
    // rows either this or `answers` is 1.
    int ended;
    std::size_t answers;
  };
  // Being full does not end a subnegotiation yet; what follows decides. IAC SE still closes it as
  // an answer, while an "o" or an escaped FF ends it and is itself kept as the caller's data.
  const Case cases[] = {
      {open + inside + "ok", "ok", 1, 0},
      {open + inside + "\xff\xffok", "\xffok", 1, 0},
      {open + escaped_ffs + "ok", "\xffok", 1, 0},
      {open + inside + "\xff\xf0ok", "ok", 0, 1},
  };
  for (const Case& c : cases) {
    for (const bool split : {false, true}) {
      // New for each run, because the count of ended subnegotiations is compared as a total and
      // must start from zero.
      TelnetFilter filter;
      std::string data;
      if (split) {
        for (const char b : c.in) data += Filter(filter, std::string(1, b));
      } else {
        data = Filter(filter, c.in);
      }
      EXPECT_EQ(test::Hex(data), test::Hex(c.data)) << c.in.size() << " bytes, split " << split;
      EXPECT_EQ(filter.EndedSubnegotiations(), c.ended) << c.in.size() << " bytes";
      EXPECT_EQ(filter.TakeAnswers().size(), c.answers) << c.in.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace zb
