// The caller's input filters as one chain: byte streams as they arrive (in reads, at
// times) and the bytes the door reads, whole, split byte by byte, and with the escape
// timeout running out between reads.
#include "platform/caller_input.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/fakes.hpp"

namespace zb {
namespace {

struct Read {
  std::int64_t at_ms;
  std::string bytes;
};

struct InputCase {
  const char* name;
  bool utf8;  // the line is UTF-8
  std::vector<Read> reads;
  std::string door_reads;  // once everything held has run out
};

std::string Filtered(CallerInput& input, const std::vector<Read>& reads, bool byte_by_byte) {
  std::vector<std::uint8_t> out;
  for (const Read& r : reads) {
    input.Expire(r.at_ms, out);
    if (byte_by_byte) {
      for (const char c : r.bytes) {
        const std::uint8_t b = static_cast<std::uint8_t>(c);
        input.Feed(std::span(&b, 1), r.at_ms, out);
      }
    } else {
      const std::vector<std::uint8_t> bytes(r.bytes.begin(), r.bytes.end());
      input.Feed(bytes, r.at_ms, out);
    }
  }
  input.Expire(1'000'000, out);
  return std::string(out.begin(), out.end());
}

const std::string kEsc = "\x1B";

// clang-format off
const InputCase kCases[] = {
    // Cursor and function keys of the caller's terminal play nothing.
    {"UpArrowDropped", false, {{0, "\x1B[A"}}, ""},
    {"ArrowsBetweenLettersLeaveTheLetters", false, {{0, "a\x1B[Bb\x1B[Cc\x1B[Dd"}}, "abcd"},
    {"Ss3ArrowAndF1Dropped", false, {{0, "\x1BOAx\x1BOPy"}}, "xy"},
    {"CsiWithParametersDropped", false, {{0, "\x1B[1;5A\x1B[15~\x1B[<0;12;5Mk"}}, "k"},
    {"SequenceSplitAcrossReadsDropped", false, {{0, "e\x1B"}, {5, "["}, {10, "1;2"}, {12, "Hf"}}, "ef"},
    // A lone ESC reaches the door once nothing follows it in time.
    {"LoneEscDelivered", false, {{0, "\x1B"}}, kEsc},
    {"EscThenLetterLaterIsBoth", false, {{0, "\x1B"}, {150, "A"}}, kEsc + "A"},
    {"EscThenBracketLaterIsNoSequence", false, {{0, "\x1B"}, {100, "[A"}}, kEsc + "[A"},
    {"EscThenOtherByteIsBoth", false, {{0, "\x1Bx"}}, kEsc + "x"},
    {"TwoEscsAreTwoKeys", false, {{0, "\x1B\x1B"}}, kEsc + kEsc},
    {"EscBeforeASequence", false, {{0, "\x1B\x1B[A"}}, kEsc},
    {"UnfinishedCsiDroppedAfterTheTimeout", false, {{0, "\x1B[12"}, {200, "a"}}, "a"},
    {"UnfinishedSs3DroppedAfterTheTimeout", false, {{0, "\x1BO"}, {200, "a"}}, "a"},
    // A byte that cannot belong to a CSI ends it and is a key; ESC starts a new one.
    {"ControlByteEndsCsi", false, {{0, "\x1B[1\r"}}, "\r"},
    {"EscInsideCsiStartsAnother", false, {{0, "\x1B[1\x1B"}}, kEsc},
    {"EscAfterSs3StartsAnother", false, {{0, "\x1BO\x1B"}}, kEsc},
    // A CSI longer than the bound is given up; what follows is read as keys.
    {"OverlongCsiGivenUp", false, {{0, "\x1B[" + std::string(40, '1') + "A"}}, std::string(9, '1') + "A"},
    // Everything else is unchanged: the hidden sequence, Ctrl-R, DEL, CP437 letters.
    {"OtherKeysUnchanged", false, {{0, "#ZRB#\x12\x7F\x08\r\x8E\x99\xC4 9"}}, "#ZRB#\x12\x7F\x08\r\x8E\x99\xC4 9"},
    // UTF-8 Finnish letters on a CP437 line; a lone C3 stays the box corner it is.
    {"Cp437LineReadsUtf8Letters", false, {{0, "\xC3\xA4\xC3\xB6\xC3\xA5\xC3\x84\xC3\x96\xC3\x85"}},
     "\x84\x94\x86\x8E\x99\x8F"},
    {"Cp437LineJoinsALetterAcrossReads", false, {{0, "a\xC3"}, {20, "\xA4"}}, "a\x84"},
    {"Cp437LineKeepsOtherC3Pairs", false, {{0, "\xC3\xA9\xC3" "a"}}, "\xC3\xA9\xC3" "a"},
    {"Cp437LineLoneC3AfterTheTimeout", false, {{0, "\xC3"}, {150, "\xA4"}}, "\xC3\xA4"},
    {"Cp437LineC3BeforeEsc", false, {{0, "\xC3\x1B[A"}}, "\xC3"},
    // A UTF-8 line reads UTF-8 as code page 437.
    {"Utf8LineLetters", true, {{0, "\xC3\xA4\xC3\xB6\xC3\xA5\xC3\x84\xC3\x96\xC3\x85"}}, "\x84\x94\x86\x8E\x99\x8F"},
    {"Utf8LineBoxAndBlock", true, {{0, "\xE2\x95\x94\xE2\x96\x88"}}, "\xC9\xDB"},
    {"Utf8LineSequenceSplitAcrossReads", true, {{0, "\xE2"}, {500, "\x95"}, {900, "\x94"}}, "\xC9"},
    {"Utf8LineNoCp437FormDroppedWhole", true, {{0, "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80" "c"}}, "abc"},
    {"Utf8LineControlGlyphsDropped", true, {{0, "\xE2\x98\xBA\xE2\x86\x95x"}}, "x"},
    {"Utf8LineOverlongLettersDropped", true, {{0, "\xE0\x83\x84" "a\xF0\x80\x83\x84" "b\xC1\x81" "c"}}, "abc"},
    {"Utf8LineMalformedDropped", true, {{0, "\x80" "a\xC3" "b\xC0\xAF" "c\xE0\x80\x80" "d\xED\xA0\x80" "e\xFF"}}, "abcde"},
    {"Utf8LineEscapeSequencesDropped", true, {{0, "\xC3\xA4\x1B[A\x1BOB\xC3\xB6"}}, "\x84\x94"},
    {"Utf8LineLoneEsc", true, {{0, "\x1B"}}, kEsc},
    {"Utf8LineAsciiUnchanged", true, {{0, "#ZRB#\x12\x7F\r"}}, "#ZRB#\x12\x7F\r"},
};
// clang-format on

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class CallerInputCases : public ::testing::TestWithParam<InputCase> {};

TEST_P(CallerInputCases, WholeAndSplitByteByByte) {
  const InputCase& c = GetParam();
  CallerInput whole;
  whole.SetUtf8(c.utf8);
  EXPECT_EQ(test::Hex(Filtered(whole, c.reads, false)), test::Hex(c.door_reads));
  CallerInput split;
  split.SetUtf8(c.utf8);
  EXPECT_EQ(test::Hex(Filtered(split, c.reads, true)), test::Hex(c.door_reads)) << "fed one byte per read";
}

INSTANTIATE_TEST_SUITE_P(Filters, CallerInputCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InputCase>& p) { return std::string(p.param.name); });

// What is held back waits exactly the escape timeout from its arrival, and says so.
TEST(CallerInput, HeldBytesAreDueAfterTheEscapeTimeout) {
  struct Held {
    const char* name;
    std::string bytes;
    std::string delivered;
  };
  for (const Held& h : {Held{"lone ESC", kEsc, kEsc}, Held{"C3", "\xC3", "\xC3"}, Held{"ESC [", "\x1B[", ""}}) {
    CallerInput input;
    std::vector<std::uint8_t> out;
    EXPECT_EQ(input.DueAtMs(), -1) << h.name;
    const std::vector<std::uint8_t> bytes(h.bytes.begin(), h.bytes.end());
    input.Feed(bytes, 1000, out);
    EXPECT_EQ(input.DueAtMs(), 1000 + kLineEscapeTimeoutMs) << h.name;
    input.Expire(1000 + kLineEscapeTimeoutMs - 1, out);
    EXPECT_TRUE(out.empty()) << h.name << ": handed on before its time";
    input.Expire(1000 + kLineEscapeTimeoutMs, out);
    EXPECT_EQ(std::string(out.begin(), out.end()), h.delivered) << h.name;
    EXPECT_EQ(input.DueAtMs(), -1) << h.name;
  }
}

}  // namespace
}  // namespace zb
