// A sysop's word file to word-list text, and the whole way back: prepare, pack, expand.
#include "expand/word_list_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "expand/expand_file.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "support/fakes.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

struct PrepareCase {
  const char* label;
  std::string file;
  WordFileEncoding encoding;
  std::string plain;                  // CP437
  std::vector<std::size_t> left_out;  // lines
};

TEST(PrepareWordList, EncodingLinesAndLeftOutWords) {
  const std::string forty(40, 'a'), forty_one(41, 'a');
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
    const PreparedWordList list = PrepareWordList(c.file);
    EXPECT_EQ(EncodingName(list.encoding), EncodingName(c.encoding)) << c.label;
    EXPECT_EQ(Hex(list.plain), Hex(c.plain)) << c.label;
    std::vector<std::size_t> lines;
    for (const auto& w : list.left_out) {
      lines.push_back(w.line);
      EXPECT_FALSE(w.reason.empty()) << c.label;
    }
    EXPECT_EQ(lines, c.left_out) << c.label;
    std::size_t line_ends = 0;
    for (std::size_t at = list.plain.find("\r\n"); at != std::string::npos; at = list.plain.find("\r\n", at + 2))
      ++line_ends;
    EXPECT_EQ(list.words, line_ends) << c.label;
  }
}

TEST(PrepareWordList, NoUsableWord) {
  for (const std::string file : {"", "\n\n", "x\ny\n", "\xE2\x82\xAC\xE2\x82\xAC\n"}) {
    const PreparedWordList list = PrepareWordList(file);
    EXPECT_EQ(list.words, 0u) << Hex(file);
    EXPECT_EQ(list.plain, "") << Hex(file);
  }
}

// A word file of random words over a-z, ä, å, ö and a few others, in UTF-8 or in CP437.
std::string RandomWordFile(std::uint64_t seed, bool utf8) {
  const std::vector<std::string> letters_utf8 = {"a",        "k",        "s",        "t", "i", "e",        "\xC3\xA4",
                                                 "\xC3\xB6", "\xC3\xA5", "\xC3\xA9", "-", " ", "\xC3\x84", "Z"};
  std::mt19937_64 random(seed);
  std::string file;
  for (int w = 0; w < 400; ++w) {
    const std::size_t length = 1 + random() % 45;
    std::string word;
    for (std::size_t i = 0; i < length; ++i) word += letters_utf8[random() % letters_utf8.size()];
    file += (utf8 ? word : Cp437(word)) + (random() % 2 ? "\r\n" : "\n");
  }
  return file;
}

TEST(PackAndExpand, GiveBackThePackedTextByteForByte) {
  TempFolder folder;
  SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh);
  std::vector<std::string> plains;
  for (std::uint64_t seed = 1; seed <= 6; ++seed)
    plains.push_back(PrepareWordList(RandomWordFile(seed, seed % 2)).plain);
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  plains.push_back(every_byte + every_byte);
  for (const auto& plain : plains) {
    WriteFile("zorbeln.dat", PackWordListFile(plain));
    ASSERT_EQ(ExpandFile("zorbeln.dat", "words.txt"), ExpandResult::kExpanded);
    ASSERT_EQ(ReadFile("words.txt"), plain);
  }
}

}  // namespace
}  // namespace zb::test
