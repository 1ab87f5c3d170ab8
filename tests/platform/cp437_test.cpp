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

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Cp437(Utf8FromCp437(byte)), byte) << b;
    if (b >= 0x20) {
      EXPECT_EQ(Cp437(Utf8Glyphs(byte)), byte) << b;
    }
  }
}

}  // namespace
}  // namespace zb
