// Code page 437 conversions both ways.
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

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
