// The code stream itself, in memory: the known streams of the format, the encoder and the
// expander agreeing on every kind of text, block edges anywhere, what follows the end code,
// and a stream cut off before its end code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expand/splay_decoder.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "sample_texts.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

struct KnownStream {
  const char* label;
  std::string plain;
  std::string code;
};

const KnownStream kKnownStreams[] = {
    {"abc", "abc", std::string("\x46\x3D\x09\x10", 4)},
    {"empty text", "", std::string("\x00\x01", 2)},
};

TEST(CodeStream, EncoderWritesTheKnownStreams) {
  for (const auto& c : kKnownStreams) EXPECT_EQ(Hex(EncodeCodeStream(c.plain)), Hex(c.code)) << c.label;
}

TEST(CodeStream, ExpanderReadsTheKnownStreams) {
  for (const auto& c : kKnownStreams) {
    std::string out;
    EXPECT_EQ(ExpandCodeStream(c.code, out), DecodeEnd::kEndCode) << c.label;
    EXPECT_EQ(Hex(out), Hex(c.plain)) << c.label;
  }
}

TEST(CodeStream, ByteBelow255StartsAsTheBitsOfItsSuccessor) {
  // In the initial tree byte s is coded by the eight bits of s + 1, root end first, and
  // the stream fills each byte from bit 0: so the first stream byte is s + 1 bit-reversed.
  for (int s : {0, 1, 97, 128, 200, 254}) {
    const std::string code = EncodeCodeStream(std::string(1, static_cast<char>(s)));
    unsigned reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
      if ((s + 1) & (1 << bit)) reversed |= 1u << (7 - bit);
    EXPECT_EQ(static_cast<unsigned char>(code[0]), reversed) << "byte " << s;
  }
  // Byte 255 is nine 0-bits.
  const std::string code = EncodeCodeStream("\xFF");
  EXPECT_EQ(static_cast<unsigned char>(code[0]), 0);
  EXPECT_EQ(static_cast<unsigned char>(code[1]) & 1, 0);
}

TEST(CodeStream, EveryTextComesBackWhereverTheBlocksEnd) {
  for (const auto& text : SampleTexts()) {
    const std::string code = EncodeCodeStream(text.bytes);
    for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{9}, kBlockSize}) {
      std::string out;
      ASSERT_EQ(ExpandCodeStream(code, out, block), DecodeEnd::kEndCode) << text.label << ", block " << block;
      ASSERT_EQ(out, text.bytes) << text.label << ", block " << block;
    }
  }
}

TEST(CodeStream, WhatFollowsTheEndCodeIsIgnored) {
  const std::string words = WordLines(3000, 7);
  const std::string code = EncodeCodeStream(words);
  // "abc" takes 29 bits: the top three bits of its fourth byte are spare.
  const std::string abc_spare_bits_set("\x46\x3D\x09\xF0", 4);
  const struct {
    const char* label;
    std::string code;
    std::string plain;
  } cases[] = {
      {"spare high bits set", abc_spare_bits_set, "abc"},
      {"spare bits and trailing bytes", abc_spare_bits_set + "\xFF\x00\x5A", "abc"},
      {"trailing zero bytes", code + std::string(20, '\0'), words},
      {"trailing 0xFF bytes", code + std::string(20, '\xFF'), words},
      {"a second stream after it", code + EncodeCodeStream("xyz"), words},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ExpandCodeStream(c.code, out), DecodeEnd::kEndCode) << c.label;
    EXPECT_EQ(out, c.plain) << c.label;
  }
}

TEST(CodeStream, CutOffStreamStopsAtTheDataWithAPrefixOfTheText) {
  const std::string plain = WordLines(2000, 8);
  const std::string code = EncodeCodeStream(plain);
  for (std::size_t keep = 0; keep < code.size(); ++keep) {
    std::string out;
    ASSERT_EQ(ExpandCodeStream(code.substr(0, keep), out, 5), DecodeEnd::kTruncated) << keep;
    ASSERT_LE(out.size(), plain.size()) << keep;
    ASSERT_EQ(out, plain.substr(0, out.size())) << keep;
  }
}

}  // namespace
}  // namespace zb::test
