// A sysop's word file to word-list text, and the whole way back: prepare, pack, expand.
#include "expand/word_list_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "expand/expand_file.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "game/guess_letters.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "support/fakes.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

// Hands PrepareWordList whole word files as byte strings and compares the CP437 text, the detected
// encoding and the lines left out. Its second argument decides which characters a word may have:
// this one accepts all of them, which keeps the encoding, length and line-end cases apart from the
// game's rule, GuessCanReveal. The last test carries prepared texts on through PackWordListFile
// and ExpandFile, and needs the expected signature set before it expands.
bool AnyCharacter(std::uint8_t) { return true; }

struct PrepareCase {
  const char* label;
  std::string file;
  WordFileEncoding encoding;
  std::string plain;                  // CP437
  std::vector<std::size_t> left_out;  // lines
};

TEST(PrepareWordList, EncodingLinesAndLeftOutWords) {
  const std::string forty(40, 'a'), forty_one(41, 'a');
  // Control characters are left out even though AnyCharacter accepts them. The note sign U+266A is
  // one of them, since its CP437 byte is 0D: written to the list, it would read as a carriage
  // return and break the word in two.
  const PrepareCase cases[] = {
      {"UTF-8 with Finnish letters",
       "kissa\np\xC3\xA4\xC3\xA4ryn\xC3\xA4\r\n\xC3\xA5\xC3\xB6kk\xC3\xB6\n",
       WordFileEncoding::kUtf8,
       "kissa\r\np\x84\x84ryn\x84\r\n\x86\x94kk\x94\r\n",
       {}},
      {"CP437 is what is not UTF-8",
       "p\x84\x84ryn\x84\r\nkoira\r\n",
       WordFileEncoding::kCp437,
       "p\x84\x84ryn\x84\r\nkoira\r\n",
       {}},
      {"plain ASCII", "kissa\nkoira", WordFileEncoding::kAscii, "kissa\r\nkoira\r\n", {}},
      {"byte-order mark skipped", "\xEF\xBB\xBFkissa\n", WordFileEncoding::kUtf8, "kissa\r\n", {}},
      {"CR alone, blanks around words, empty lines",
       "  kissa \t\rkoira\r\n\n\n hiiri\n",
       WordFileEncoding::kAscii,
       "kissa\r\nkoira\r\nhiiri\r\n",
       {}},
      {"2 and 40 characters kept, 1 and 41 left out",
       "ab\nx\n" + forty + "\n" + forty_one + "\n",
       WordFileEncoding::kAscii,
       "ab\r\n" + forty + "\r\n",
       {2, 4}},
      {"characters CP437 lacks", "\xE2\x82\xACuro\nkissa\n", WordFileEncoding::kUtf8, "kissa\r\n", {1}},
      {"control characters, also as CP437 glyphs",
       "a\x01"
       "b\nab\n\xE2\x99\xAA\xE2\x99\xAA\n",
       WordFileEncoding::kUtf8,
       "ab\r\n",
       {1, 3}},
      {"Ctrl-Z ends the file", "kissa\r\n\x1Akoira\r\n", WordFileEncoding::kAscii, "kissa\r\n", {}},
  };
  for (const auto& c : cases) {
    const PreparedWordList list = PrepareWordList(c.file, AnyCharacter);
    EXPECT_EQ(EncodingName(list.encoding), EncodingName(c.encoding)) << c.label;
    EXPECT_EQ(Hex(list.plain), Hex(c.plain)) << c.label;
    std::vector<std::size_t> lines;
    for (const auto& w : list.left_out) {
      lines.push_back(w.line);
      EXPECT_FALSE(w.reason.empty()) << c.label;
    }
    EXPECT_EQ(lines, c.left_out) << c.label;
    std::size_t line_ends = 0;
    // Stepping by two counts each CR LF once. The count must equal the number of words because
    // every kept word gets its own line end, also a last one that had none in the file.
    for (std::size_t at = list.plain.find("\r\n"); at != std::string::npos; at = list.plain.find("\r\n", at + 2))
      ++line_ends;
    EXPECT_EQ(list.words, line_ends) << c.label;
  }
}

// The game's own rule: only a-z, ä, å, ö (either case) can be guessed, and nothing of a
// word is shown before it is.
TEST(PrepareWordList, WordsNoGuessCanCompleteAreLeftOutWithTheCharacterNamed) {
  const struct {
    const char* word;  // UTF-8 unless it says CP437
    bool kept;
    // Null for the kept words; the loop moves on before it would be used.
    const char* named;  // in the reason
  } cases[] = {
      {"kissa", true, nullptr},
      {"KiSSa", true, nullptr},
      {"\xC3\xA4\xC3\xA5\xC3\xB6\xC3\x84\xC3\x85\xC3\x96", true, nullptr},  // äåöÄÅÖ
      {"ma\xC3\xB1o", false, "\"\xC3\xB1\""},                               // maño
      {"\xCF\x80ii", false, "\"\xCF\x80\""},                                // πii
      {"hyv\xC3\xA4 sana", false, "a space"},
      {"pää-ovi", false, "\"-\""},
      {"caf\xC3\xA9", false, "\"\xC3\xA9\""},  // é: a letter, but no guess
      {"abc1", false, "\"1\""},
      {"\xC3\x9C\x62\x65r", false, "\"\xC3\x9C\""},  // Über
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const PreparedWordList list = PrepareWordList(std::string("koira\n") + c.word + "\n", GuessCanReveal);
    EXPECT_EQ(list.words, c.kept ? 2u : 1u);
    if (c.kept) {
      EXPECT_TRUE(list.left_out.empty());
      continue;
    }
    ASSERT_EQ(list.left_out.size(), 1u);
    EXPECT_EQ(list.left_out[0].line, 2u);
    EXPECT_EQ(list.left_out[0].word_utf8, c.word);
    EXPECT_EQ(list.left_out[0].because, LeftOutBecause::kNeverCompleted);
    EXPECT_NE(list.left_out[0].reason.find(c.named), std::string::npos) << list.left_out[0].reason;
    EXPECT_EQ(list.plain, "koira\r\n");
  }
  // A CP437 file is judged by the same rule, and a length fault is named first.
  const PreparedWordList cp437 =
      PrepareWordList("ma\xA4o\r\np\x84\x84\r\n" + std::string(41, '-') + "\r\n", GuessCanReveal);
  // The byte A4 followed by "o" is not valid UTF-8, so the whole file is taken as CP437, where A4
  // is ñ and 84 is ä.
  EXPECT_EQ(cp437.plain, "p\x84\x84\r\n");
  ASSERT_EQ(cp437.left_out.size(), 2u);
  EXPECT_EQ(cp437.left_out[0].because, LeftOutBecause::kNeverCompleted);
  // Forty-one hyphens break both rules, the length limit and the guessable letters; the reason
  // given shows which is tested first.
  EXPECT_EQ(cp437.left_out[1].because, LeftOutBecause::kLength);
}

// Empty lines survive here, unlike in PrepareWordList: "a", an empty line and "b" stay three
// lines.
TEST(Utf8LinesOfListText, DosLinesBecomeUtf8LinesEndedByLf) {
  const struct {
    std::string text;  // CP437
    std::string utf8;
  } cases[] = {
      {"kissa\r\np\x84\x84ryn\x84\r\n", "kissa\np\xC3\xA4\xC3\xA4ryn\xC3\xA4\n"},
      {"\x8E\x8F\x99\r\n\xE3ii\r\n", "\xC3\x84\xC3\x85\xC3\x96\n\xCF\x80ii\n"},
      {"a\rb\r\nc", "a\nb\nc\n"},      // a lone CR ends a line; the last one gets its LF
      {"a\r\n\r\nb\r\n", "a\n\nb\n"},  // an empty line stays
      {"a\r\n\x1A"
       "b\r\n",
       "a\n"},  // Ctrl-Z ends the text
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Utf8LinesOfListText(c.text)), Hex(c.utf8)) << Hex(c.text);
  }
}

TEST(PrepareWordList, NoUsableWord) {
  // No text, only empty lines, words of one character, and words with no CP437 form. None of them
  // is an error: the result is simply an empty list.
  for (const std::string file : {"", "\n\n", "x\ny\n", "\xE2\x82\xAC\xE2\x82\xAC\n"}) {
    const PreparedWordList list = PrepareWordList(file, AnyCharacter);
    EXPECT_EQ(list.words, 0u) << Hex(file);
    EXPECT_EQ(list.plain, "") << Hex(file);
  }
}

// A word file of random words over a-z, ä, å, ö and a few others, in UTF-8 or in CP437.
std::string RandomWordFile(std::uint64_t seed, bool utf8) {
  // Strings rather than chars, so that a draw picks a whole character even where UTF-8 needs two
  // bytes. All of them exist in CP437, so the Cp437() branch has a byte for each.
  const std::vector<std::string> letters_utf8 = {"a",        "k",        "s",        "t", "i", "e",        "\xC3\xA4",
                                                 "\xC3\xB6", "\xC3\xA5", "\xC3\xA9", "-", " ", "\xC3\x84", "Z"};
  std::mt19937_64 random(seed);
  std::string file;
  for (int w = 0; w < 400; ++w) {
    // 1 to 45 characters reaches past both limits, 2 and 40, so some words are left out on the
    // way.
    const std::size_t length = 1 + random() % 45;
    std::string word;
    for (std::size_t i = 0; i < length; ++i) word += letters_utf8[random() % letters_utf8.size()];
    file += (utf8 ? word : Cp437(word)) + (random() % 2 ? "\r\n" : "\n");
  }
  return file;
}

TEST(PackAndExpand, GiveBackThePackedTextByteForByte) {
  TempFolder folder;
  // There is no fixture here to set the signature, and ExpandFile compares the file's first four
  // bytes with it.
  SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh);
  std::vector<std::string> plains;
  for (std::uint64_t seed = 1; seed <= 6; ++seed)
    plains.push_back(PrepareWordList(RandomWordFile(seed, seed % 2), AnyCharacter).plain);
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  // This text skips PrepareWordList, which would end it at the Ctrl-Z byte 1A. Packing and
  // expanding must carry all 256 values, zero included, as plain data.
  plains.push_back(every_byte + every_byte);
  for (const auto& plain : plains) {
    WriteFile("zorbeln.dat", PackWordListFile(plain));
    ASSERT_EQ(ExpandFile("zorbeln.dat", "words.txt"), ExpandResult::kExpanded);
    ASSERT_EQ(ReadFile("words.txt"), plain);
  }
}

}  // namespace
}  // namespace zb::test
