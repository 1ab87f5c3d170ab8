// ExpandFile on real files in a scratch folder: the header, block edges in the middle of a
// code, the stops (wrong signature, short header, cut-off stream, missing source) and what
// each leaves behind.
#include "expand/expand_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "platform/program_exit.hpp"
#include "sample_texts.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

class ExpandFileTest : public ::testing::Test {
 protected:
  // SignatureMustMatchTheExpectedOne ends with another signature in force; gtest builds a new
  // fixture for each test, so this puts the word list's own value back.
  ExpandFileTest() { SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh); }

  // Runs ExpandFile and returns the stop's exit code, kExpanded or kUnrecognized.
  static constexpr int kExpanded = -1;
  static constexpr int kUnrecognized = -2;
  int Expand(const std::string& source = "list.dat", const std::string& dest = "plain.txt") {
    int code = kExpanded;
    // When ExpandFile stops instead of returning, the assignment in the lambda is never reached
    // and code still says kExpanded, so stop has to be looked at first.
    const int stop = StopCode([&] {
      if (ExpandFile(source, dest) == ExpandResult::kUnrecognized) code = kUnrecognized;
    });
    return stop == -1 ? code : stop;
  }

  TempFolder folder;
};

TEST_F(ExpandFileTest, HeaderBytesAfterTheSignatureAreNotInterpreted) {
  // Four signature bytes and these 13 make up the 17-byte header; the code stream for "abc" starts
  // right behind it.
  const std::string headers[] = {std::string(13, '\0'), std::string(13, '\xFF'), "0123456789abc"};
  for (const auto& rest : headers) {
    WriteFile("list.dat", "ZRBN" + rest + std::string("\x46\x3D\x09\x10", 4));
    ASSERT_EQ(Expand(), -1);
    EXPECT_EQ(ReadFile("plain.txt"), "abc");
  }
}

TEST_F(ExpandFileTest, EmptyTextGivesAnEmptyFileReplacingAnOldOne) {
  WriteFile("plain.txt", "old contents");
  // The explicit length 2 matters: the stream begins with a zero byte, which would end a plain C
  // string at once.
  WriteFile("list.dat", "ZRBN" + std::string(13, '\0') + std::string("\x00\x01", 2));
  ASSERT_EQ(Expand(), -1);
  ASSERT_TRUE(std::filesystem::exists("plain.txt"));
  EXPECT_EQ(std::filesystem::file_size("plain.txt"), 0u);
}

TEST_F(ExpandFileTest, EveryTextComesBackByteForByte) {
  for (const auto& text : SampleTexts()) {
    WriteFile("list.dat", PackWordListFile(text.bytes));
    ASSERT_EQ(Expand(), -1) << text.label;
    ASSERT_EQ(ReadFile("plain.txt"), text.bytes) << text.label;
  }
}

TEST_F(ExpandFileTest, InputBlockEdgeInTheMiddleOfACode) {
  // The first input block holds code stream bytes 0 to 16,383; pick a text whose code
  // runs across that edge, and output of several whole blocks plus a remainder.
  std::string plain;
  std::vector<std::size_t> starts;
  std::string code;
  const std::size_t edge = kBlockSize * 8;
  for (std::uint64_t seed = 1;; ++seed) {
    plain = WordLines(5 * kBlockSize + 1234, seed);
    starts.clear();
    code = EncodeCodeStream(plain, &starts);
    // The first code that starts at or after the edge, bit 131,072 with blocks of 16,384 bytes. If
    // it starts exactly there, no code crosses and the next seed is tried. With codes starting at
    // bits 131,070 and 131,075, the five-bit code between them lies across the edge and the text
    // is taken.
    const auto at = std::lower_bound(starts.begin(), starts.end(), edge);
    if (at != starts.end() && *at != edge && at[0] - at[-1] > 1) break;
  }
  ASSERT_GT(code.size(), 2 * kBlockSize);
  WriteFile("list.dat", PackWordListFile(plain));
  ASSERT_EQ(Expand(), -1);
  EXPECT_EQ(ReadFile("plain.txt"), plain);
}

struct SignatureCase {
  const char* label;
  std::string first_four;
  // Each word is two signature bytes, low byte first: "ABCD" is low 0x4241 and high 0x4443.
  std::uint16_t low, high;
  bool accepted;
};

TEST_F(ExpandFileTest, SignatureMustMatchTheExpectedOne) {
  const SignatureCase cases[] = {
      {"ZRBN", "ZRBN", kWordListSignatureLow, kWordListSignatureHigh, true},
      {"byte 0 wrong", "XRBN", kWordListSignatureLow, kWordListSignatureHigh, false},
      {"byte 1 wrong", "ZXBN", kWordListSignatureLow, kWordListSignatureHigh, false},
      {"byte 2 wrong", "ZRXN", kWordListSignatureLow, kWordListSignatureHigh, false},
      {"byte 3 wrong", "ZRBX", kWordListSignatureLow, kWordListSignatureHigh, false},
      {"words swapped", "BNZR", kWordListSignatureLow, kWordListSignatureHigh, false},
      {"another expected value", "ABCD", 0x4241, 0x4443, true},
      {"ZRBN against another value", "ZRBN", 0x4241, 0x4443, false},
  };
  const std::string body = std::string(13, '\0') + EncodeCodeStream(WordLines(50000, 4));
  for (const auto& c : cases) {
    SetExpectedSignature(c.low, c.high);
    WriteFile("plain.txt", "left over from before");
    WriteFile("list.dat", c.first_four + body);
    const int code = Expand();
    if (c.accepted) {
      EXPECT_EQ(code, kExpanded) << c.label;
      EXPECT_EQ(ReadFile("plain.txt"), WordLines(50000, 4)) << c.label;
    } else {
      EXPECT_EQ(code, kUnrecognized) << c.label;
      // A refused file still costs the old destination: it exists afterwards, but with length
      // zero.
      ASSERT_TRUE(std::filesystem::exists("plain.txt")) << c.label;
      EXPECT_EQ(std::filesystem::file_size("plain.txt"), 0u) << c.label;
    }
  }
}

TEST_F(ExpandFileTest, SourceShorterThanTheHeaderIsAShortRead) {
  // Four bytes hold a complete, correct signature and are still a short read; the whole header has
  // to be there before the signature counts.
  for (const std::size_t size : {0, 4, 16}) {
    WriteFile("plain.txt", "left over");
    WriteFile("list.dat", PackWordListFile("abc").substr(0, size));
    EXPECT_EQ(Expand(), 100) << size;
    EXPECT_EQ(std::filesystem::file_size("plain.txt"), 0u) << size;
  }
}

TEST_F(ExpandFileTest, CutOffCodeStreamIsUnrecognizedAndLeavesNoPartialText) {
  // Long enough that whole output blocks were written before the cut.
  const std::string file = PackWordListFile(WordLines(8 * kBlockSize, 5));
  // No code byte at all, a single one, half the file, and all but the last byte, which holds the
  // final bits of the end code.
  for (const std::size_t keep : {kHeaderSize, kHeaderSize + 1, file.size() / 2, file.size() - 1}) {
    WriteFile("list.dat", file.substr(0, keep));
    EXPECT_EQ(Expand(), kUnrecognized) << keep;
    EXPECT_EQ(std::filesystem::file_size("plain.txt"), 0u) << keep;
  }
}

TEST_F(ExpandFileTest, MissingSourceIsFileNotFoundAndCreatesNothing) {
  EXPECT_EQ(Expand("absent.dat"), 2);
  // Unlike the other failures, this one leaves no empty destination behind.
  EXPECT_FALSE(std::filesystem::exists("plain.txt"));
}

TEST_F(ExpandFileTest, NamesAreCp437AndFoundWhateverTheirCase) {
  WriteFile("LIST.DAT", PackWordListFile("kissa\r\n"));
  ASSERT_EQ(Expand("list.dat", "$$_zorbe.\xDB\xB2\xB1"), kExpanded);
  // The destination was given in CP437 bytes DB B2 B1; on disk the name carries the same three
  // shade characters in UTF-8.
  EXPECT_EQ(ReadFile("$$_zorbe.\u2588\u2593\u2592"), "kissa\r\n");
}

}  // namespace
}  // namespace zb::test
