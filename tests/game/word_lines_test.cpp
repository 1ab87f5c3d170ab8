// The draw's line rules over text in pieces: the count a full read gives, and the same
// line picked from the start or from any position the counter stood at before it.
#include "game/word_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.hpp"

namespace zb::test {
namespace {

struct LinesCase {
  std::string text;
  std::vector<std::string> lines;  // as the draw reads them, in order
  std::uint64_t drawable;
};

TEST(WordLines, CountAndPickAsTheDrawReadsFromAnyPositionBeforeTheLine) {
  const std::string long_line(50, 'x');
  const LinesCase cases[] = {
      {"", {""}, 0},
      {"ab", {"ab"}, 1},
      {"ab\r\n", {"ab"}, 1},
      {"ab\r", {"ab"}, 1},
      {"ab\r\n\n", {"ab", "\n"}, 1},
      {"\r\r\n", {"", ""}, 0},
      {"ab\r\n\ncd\r\nef", {"ab", "\ncd", "ef"}, 3},
      {"ab\ncd\n", {"ab\ncd\n"}, 1},
      {"kissa\rkoira\r\nhiiri\r\n", {"kissa", "koira", "hiiri"}, 3},
      {std::string("ab\r\n\x1A") + "cd\r\n", {"ab"}, 1},
      {"\x1A", {""}, 0},
      {long_line + "\r\nok", {long_line.substr(0, 41), "ok"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.text));
    LineCounter whole;
    whole.Add(c.text);
    EXPECT_EQ(whole.Lines(), c.lines.size());
    EXPECT_EQ(whole.DrawableLines(), c.drawable);
    // Every split of the text, the counter fed in two pieces, and a pick from there.
    for (std::size_t split = 0; split <= c.text.size(); ++split) {
      LineCounter counter;
      counter.Add(c.text.substr(0, split));
      if (counter.Ended()) break;
      const LinePosition at = counter.Position();
      counter.Add(c.text.substr(split));
      EXPECT_EQ(counter.Lines(), whole.Lines()) << "split at " << split;
      for (std::uint64_t line = at.NextLineStart(); line <= c.lines.size(); ++line) {
        LinePicker picker(at, line);
        picker.Add(c.text.substr(split));
        EXPECT_EQ(picker.Line(), c.lines[line - 1]) << "line " << line << " from " << split;
      }
    }
  }
}

}  // namespace
}  // namespace zb::test
