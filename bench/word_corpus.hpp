// A word-list corpus for the word-list benchmarks: Finnish-looking words built from
// syllables, one per line with CR LF, in CP437 (ä as 84, ö as 94), fixed seed.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace zb::bench {

inline std::string WordListCorpus(std::size_t size) {
  static const char* const kSyllables[] = {
      "ka", "ki", "ko",    "ku",    "ta",    "ti",    "to",    "tu",    "sa",    "si",    "so",    "su",    "la", "li",
      "lo", "lu", "ma",    "mi",    "mo",    "mu",    "na",    "ni",    "no",    "nu",    "pa",    "pi",    "po", "pu",
      "va", "vi", "ra",    "ri",    "ja",    "jo",    "he",    "hy",    "ke",    "le",    "me",    "ne",    "pe", "re",
      "se", "te", "ve",    "y",     "a",     "i",     "o",     "e",     "u",     "ai",    "ei",    "oi",    "uu", "aa",
      "ee", "ii", "an",    "en",    "in",    "on",    "un",    "ll",    "ss",    "tt",    "kk",    "st",    "nk", "ls",
      "rt", "nt", "h\x84", "t\x84", "k\x84", "s\x84", "l\x94", "m\x94", "p\x84", "y\x94", "\x84n", "\x94n", "ys", "yt"};
  constexpr std::size_t kCount = sizeof kSyllables / sizeof kSyllables[0];
  std::mt19937_64 random(20261223);
  // A skewed pick, as in real text: early syllables are the common ones.
  std::geometric_distribution<std::size_t> pick(0.06);
  std::string text;
  text.reserve(size + 64);
  while (text.size() < size) {
    const std::size_t syllables = 2 + random() % 4;
    for (std::size_t i = 0; i < syllables; ++i) text += kSyllables[pick(random) % kCount];
    text += "\r\n";
  }
  return text;
}

}  // namespace zb::bench
