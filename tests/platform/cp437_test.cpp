// Code page 437 conversions both ways.
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zb {
namespace {

TEST(Cp437, GameTextsAndControlBytes) {
  EXPECT_EQ(Cp437("Väärin!\r\n"), "V\x84\x84rin!\r\n");
  EXPECT_EQ(Cp437("∙ Käyttäjä"), "\xF9 K\x84ytt\x84j\x84");
  EXPECT_EQ(Cp437("█▓▒░·"), "\xDB\xB2\xB1\xB0\xFA");
  EXPECT_EQ(Cp437(std::string("\x1B[0m\x07", 5)), std::string("\x1B[0m\x07", 5));
  EXPECT_EQ(Cp437("€"), "?");     // not in the code page
  EXPECT_EQ(Cp437("\xC3"), "?");  // cut UTF-8 sequence
}

// The strict conversion gives the bytes only when every character has one, and says
// where the first that has none stands.
TEST(Cp437, OfEveryStopsAtTheFirstCharacterItCannotWrite) {
  struct Case {
    const char* utf8;
    std::optional<std::string> cp437;
    std::size_t stop;
  };
  const Case cases[] = {
      {"", std::string(), 0},       {"Pää", std::string("P\x84\x84"), 0},
      {"a€b", std::nullopt, 1},     {"ä\xC3", std::nullopt, 2},  // a cut sequence at the end
      {"ab\xFFä", std::nullopt, 2},                              // a byte that starts nothing
      {"€ä\xFF", std::nullopt, 0},                               // the first of several
  };
  for (const Case& c : cases) {
    std::size_t stop = 99;
    EXPECT_EQ(Cp437OfEvery(c.utf8, &stop), c.cp437) << c.utf8;
    if (!c.cp437) {
      EXPECT_EQ(stop, c.stop) << c.utf8;
    }
  }
}

// One sequence at a time: only the shortest form of a scalar value is a character.
// Overlong forms (which would let "\xC0\x80" pass as NUL or "\xE0\x83\x84" as Ä),
// surrogates and values above 10FFFF are malformed, and a malformed sequence moves on by
// one byte.
TEST(Cp437, DecodeUtf8TakesOnlyTheShortestFormOfAScalarValue) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<char32_t> cp;
    std::size_t next;
  };
  const Case cases[] = {
      {"ascii", "A", U'A', 1},
      {"two bytes", "\xC3\x84", U'\u00C4', 2},
      {"three bytes", "\xE2\x95\x90", U'\u2550', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"smallest of two", "\xC2\x80", U'\u0080', 2},
      {"smallest of three", "\xE0\xA0\x80", U'\u0800', 3},
      {"smallest of four", "\xF0\x90\x80\x80", U'\U00010000', 4},
      {"largest", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"overlong NUL in two", std::string("\xC0\x80", 2), std::nullopt, 1},
      {"overlong slash in two", "\xC0\xAF", std::nullopt, 1},
      {"overlong DEL in two", "\xC1\xBF", std::nullopt, 1},
      {"overlong NUL in three", std::string("\xE0\x80\x80", 3), std::nullopt, 1},
      {"overlong A umlaut in three", "\xE0\x83\x84", std::nullopt, 1},
      {"overlong largest of two in three", "\xE0\x9F\xBF", std::nullopt, 1},
      {"overlong NUL in four", std::string("\xF0\x80\x80\x80", 4), std::nullopt, 1},
      {"overlong box in four", "\xF0\x82\x95\x90", std::nullopt, 1},
      {"surrogate", "\xED\xA0\x80", std::nullopt, 1},
      {"last surrogate", "\xED\xBF\xBF", std::nullopt, 1},
      {"above 10FFFF", "\xF4\x90\x80\x80", std::nullopt, 1},
      {"F5 lead", "\xF5\x80\x80\x80", std::nullopt, 1},
      {"stray continuation", "\x84", std::nullopt, 1},
      {"cut short", "\xE2\x95", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, pos), c.cp) << c.name;
    EXPECT_EQ(pos, c.next) << c.name;
  }
  // The texts built on it: an overlong Ä is no letter, in either conversion.
  EXPECT_EQ(Cp437("\xE0\x83\x84"), "???");
  std::size_t stop = 9;
  EXPECT_EQ(Cp437OfEvery("A\xE0\x83\x84", &stop), std::nullopt);
  EXPECT_EQ(stop, 1u);
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Cp437(Utf8FromCp437(byte)), byte) << b;
    if (b >= 0x20) {
      EXPECT_EQ(Cp437(Utf8Glyphs(byte)), byte) << b;
    }
  }
}

// Control bytes are 00-1F and 7F; above 7F is code page 437's own (or another set's).
TEST(Cp437, ControlBytesAndPrintableAscii) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    bool has_control;
    const char* as_ascii;
    const char* without_control;
  } cases[] = {
      {"", false, "", ""},
      {"2:250/1 Kellari ~", false, "2:250/1 Kellari ~", "2:250/1 Kellari ~"},
      {"a\tb\r\n", true, "a?b??", "a?b??"},
      {"\0x\x1F\x7F"s, true, "?x??", "?x??"},
      {"\x80\x8E\xFF \xC3\x84", false, "??? ??", "\x80\x8E\xFF \xC3\x84"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasControlBytes(c.bytes), c.has_control) << c.as_ascii;
    EXPECT_EQ(PrintableAsciiOrQuestionMarks(c.bytes), c.as_ascii);
    EXPECT_EQ(ControlBytesAsQuestionMarks(c.bytes), c.without_control);
  }
  EXPECT_TRUE(IsControlByte('\x7F'));
  EXPECT_FALSE(IsControlByte(' '));
  EXPECT_FALSE(IsControlByte('\x80'));
}

}  // namespace
}  // namespace zb
