// Plain texts for the codec tests: word-list-like lines, every byte value, skewed and
// uniform random bytes, long runs. Fixed seeds, so a failure repeats.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zb::test {

// Makes the labelled plain texts that the codec tests pack and expand again. SampleTexts() gathers
// fixed edge cases and the output of the generators above it; each generator seeds its own engine,
// so equal arguments give equal bytes and a test may call one again for its expected text.
struct SampleText {
  std::string label;
  std::string bytes;
};

// Finnish-looking words in CP437, one per line, CR LF line ends.
inline std::string WordLines(std::size_t size, std::uint64_t seed) {
  static const std::string letters = std::string("aaaeeiiikklmnnoprsssttuuvy") + "\x84\x84\x94\x86";
  std::mt19937_64 random(seed);
  std::string text;
  // The size is checked only between words, so the text can run up to 16 bytes over it: 15 letters
  // and CR LF added at size - 1.
  while (text.size() < size) {
    const std::size_t length = 2 + random() % 14;
    for (std::size_t i = 0; i < length; ++i) text.push_back(letters[random() % letters.size()]);
    text += "\r\n";
  }
  return text;
}

inline std::string EveryByteValue() {
  std::string text;
  // Up, down, up again: 768 bytes, with 255 and then 0 doubled where the rounds meet.
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>(round == 1 ? 255 - b : b));
  return text;
}

inline std::string RandomBytes(std::size_t size, std::uint64_t seed, bool skewed) {
  std::mt19937_64 random(seed);
  std::geometric_distribution<int> geometric(0.08);
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    // The skewed draw averages about 11.5, so low bytes dominate.
    const int b = skewed ? geometric(random) % 256 : static_cast<int>(random() % 256);
    text.push_back(static_cast<char>(b));
  }
  return text;
}

inline std::vector<SampleText> SampleTexts() {
  std::vector<SampleText> texts = {
      {"empty", ""},
      {"one byte 255", "\xFF"},
      {"one byte 0", std::string(1, '\0')},
      {"abc", "abc"},
      {"every byte value", EveryByteValue()},
      {"word lines", WordLines(40000, 1)},
      {"uniform bytes", RandomBytes(30000, 2, false)},
      {"skewed bytes", RandomBytes(30000, 3, true)},
      {"long run then every byte", std::string(5000, 'a') + EveryByteValue() + std::string(3000, '\xFF')},
  };
  for (std::uint64_t seed = 10; seed < 20; ++seed) {
    std::mt19937_64 random(seed);
    texts.push_back({"random " + std::to_string(seed), RandomBytes(random() % 3000, seed, seed % 2 == 0)});
  }
  return texts;
}

}  // namespace zb::test
