// The last screen as text for the normal screen: glyphs, colours, trimming.
#include "platform/ncurses_final_screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/fakes.hpp"

namespace zb::test {
namespace {

// Writes the text from the given cell to the right, all in one attribute. There is no wrapping or
// bounds check: text that passes column 80 would run on into the next row, and past the end of
// memory on the last one. The string_view carries its length, so a zero byte inside the text is
// written too.
void Put(VideoMemory& video, int column, int row, std::string_view text, std::uint8_t attribute) {
  for (const char c : text) {
    const auto at = static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1)) * 2;
    video[at] = static_cast<std::uint8_t>(c);
    video[at + 1] = attribute;
    ++column;
  }
}

// A drawing on a blank screen and the exact text it must become, escape sequences and line ends
// included.
struct FinalCase {
  const char* name;
  std::function<void(VideoMemory&)> draw;
  // Decides how an attribute is written. For 1E hex, sixteen colours give 93;44, eight give bold
  // with 1;33;44, and no colours give bold and reverse with 1;7.
  ColourDepth depth;
  std::string text;
  int columns = 0;  // the terminal's width; 0: no cut
};

void PrintTo(const FinalCase& c, std::ostream* os) { *os << c.name; }

class FinalScreen : public ::testing::TestWithParam<FinalCase> {};

TEST_P(FinalScreen, IsTheScreenAsColouredText) {
  const FinalCase& c = GetParam();
  VideoMemory video{};
  // Each row starts as 80 spaces in attribute 07 hex, the colour that is printed without any
  // escape sequence, so a case draws only what it is about.
  for (int row = 1; row <= kScreenRows; ++row) Put(video, 1, row, std::string(80, ' '), 0x07);
  c.draw(video);
  // Compared as hex, so that a difference in escape bytes or UTF-8 can be read in the failure
  // message.
  EXPECT_EQ(Hex(FinalScreenText(video, c.depth, c.columns)), Hex(c.text));
}

const FinalCase kFinalCases[] = {
    {"BlankScreenPrintsNothing", [](VideoMemory&) {}, ColourDepth::kSixteen, ""},
    {"PlainText", [](VideoMemory& v) { Put(v, 1, 1, "Hi", 0x07); }, ColourDepth::kSixteen, "Hi\n"},
    {"RowsAboveTheTextStay", [](VideoMemory& v) { Put(v, 3, 3, "x", 0x07); }, ColourDepth::kSixteen, "\n\n  x\n"},
    // After a hang-up the error line stands alone on row 1 above the status line: both must
    // fit on a 25-row terminal with the shell's next line below.
    {"BlankRowsBeforeTheStatusLineAreLeftOut",
     [](VideoMemory& v) {
       // Rows 2 to 24 are blank and are left out, so the status line comes directly after the
       // error line.
       Put(v, 1, 1, "Error 1:No carrier detected.", 0x07);
       // The whole row is coloured first and the name is then written over it. Blanks on a
       // coloured background are kept, so the 5 letters are followed by 75 spaces before the
       // colour is reset.
       Put(v, 1, 25, std::string(80, ' '), 0x70);
       Put(v, 1, 25, "Seppo", 0x70);
     },
     ColourDepth::kSixteen, "Error 1:No carrier detected.\n\x1b[0;30;47mSeppo" + std::string(75, ' ') + "\x1b[0m\n"},
    {"BlankRowsAboveTheStatusLineBetweenTextsStay",
     [](VideoMemory& v) {
       // Row 2 lies between two texts and stays as an empty line; rows 4 to 24 lie between the
       // last text and the status line and are dropped.
       Put(v, 1, 1, "a", 0x07);
       Put(v, 1, 3, "b", 0x07);
       Put(v, 1, 25, "s", 0x07);
     },
     ColourDepth::kSixteen, "a\n\nb\ns\n"},
    {"FullProgramRowsAndTheStatusLine",
     [](VideoMemory& v) {
       // Row 25 gets 'A' + 24, which is 'Y', so a lost or doubled row shows up in the sequence of
       // letters.
       for (int row = 1; row <= 25; ++row) Put(v, 1, row, std::string(1, static_cast<char>('A' + row - 1)), 0x07);
     },
     ColourDepth::kSixteen, "A\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\nW\nX\nY\n"},
    {"NoStatusLineNoRowForIt", [](VideoMemory& v) { Put(v, 1, 2, "a", 0x07); }, ColourDepth::kSixteen, "\na\n"},
    {"RowsAreCutToTheTerminalsWidth",
     [](VideoMemory& v) {
       // Both rows are 80 cells wide and are cut to 60, the coloured blanks of the status line as
       // well as the digits.
       Put(v, 1, 1, std::string(80, '1'), 0x07);
       Put(v, 1, 25, std::string(80, ' '), 0x70);
     },
     ColourDepth::kSixteen, std::string(60, '1') + "\n\x1b[0;30;47m" + std::string(60, ' ') + "\x1b[0m\n", 60},
    {"TheCutCountsCellsNotBytes", [](VideoMemory& v) { Put(v, 1, 1, std::string(70, '\xb0'), 0x1E); },
     ColourDepth::kSixteen,
     [] {
       // The glyph takes three bytes in UTF-8, so the 60 cells that remain are 180 bytes of text;
       // a cut that counted bytes would leave only 20 glyphs.
       std::string glyphs;
       for (int i = 0; i < 60; ++i) glyphs += "░";
       return "\x1b[0;93;44m" + glyphs + "\x1b[0m\n";
     }(),
     60},
    {"ARowShorterThanTheTerminalIsWhole", [](VideoMemory& v) { Put(v, 1, 1, "abc", 0x07); }, ColourDepth::kSixteen,
     "abc\n", 3},
    {"BrightOnBlueWithSixteenColours", [](VideoMemory& v) { Put(v, 1, 1, "A", 0x1E); }, ColourDepth::kSixteen,
     "\x1b[0;93;44mA\x1b[0m\n"},
    {"BrightAsBoldWithEightColours", [](VideoMemory& v) { Put(v, 1, 1, "A", 0x1E); }, ColourDepth::kEight,
     "\x1b[0;1;33;44mA\x1b[0m\n"},
    {"DarkColoursWithEight", [](VideoMemory& v) { Put(v, 1, 1, "A", 0x43); }, ColourDepth::kEight,
     "\x1b[0;36;41mA\x1b[0m\n"},
    {"BoldAndReverseWithoutColours", [](VideoMemory& v) { Put(v, 1, 1, "A", 0x1E); }, ColourDepth::kNone,
     "\x1b[0;1;7mA\x1b[0m\n"},
    {"BlinkBitIsNotUsed", [](VideoMemory& v) { Put(v, 1, 1, "A", 0x9E); }, ColourDepth::kSixteen,
     "\x1b[0;93;44mA\x1b[0m\n"},
    {"ColourChangesOnlyWhereTheColourChanges",
     [](VideoMemory& v) {
       // Column 3 has another foreground, but a blank shows only its background, which is black in
       // both attributes, so no sequence is written there. The d does show its colour, and going
       // back to 07 hex is the plain reset, which leaves nothing to reset at the end of the row.
       Put(v, 1, 1, "ab", 0x0E);
       Put(v, 3, 1, " ", 0x07);  // a blank on the same background keeps the colour
       Put(v, 4, 1, "c", 0x0E);
       Put(v, 5, 1, "d", 0x07);
     },
     ColourDepth::kSixteen, "\x1b[0;93;40mab c\x1b[0md\n"},
    {"ColouredBlanksAtTheEndStay", [](VideoMemory& v) { Put(v, 1, 1, "A  ", 0x70); }, ColourDepth::kSixteen,
     "\x1b[0;30;47mA  \x1b[0m\n"},
    {"GlyphsAsUtf8", [](VideoMemory& v) { Put(v, 1, 1, std::string("\x84\x8e\xb0\xc9\x01", 5), 0x07); },
     ColourDepth::kSixteen, "äÄ░╔☺\n"},
    {"ByteZeroIsABlank", [](VideoMemory& v) { Put(v, 1, 1, std::string("a\0b", 3), 0x07); }, ColourDepth::kSixteen,
     "a b\n"},
};

// The suite's tests are named after the cases, so that one can be picked by name when running.
INSTANTIATE_TEST_SUITE_P(Screens, FinalScreen, ::testing::ValuesIn(kFinalCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zb::test
