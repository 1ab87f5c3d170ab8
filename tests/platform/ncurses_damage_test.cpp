// Changed-cell runs: what the display draws again after a frame.
#include "platform/ncurses_damage.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace zb::test {
namespace {

// Columns and rows count from 1, and a cell is two bytes, character then attribute. Column 5 of
// row 3 is cell 2 * 80 + 4 = 164, so its bytes are 328 and 329. Nothing checks the range, so
// callers must stay within the 80x25 screen.
void Put(VideoMemory& video, int column, int row, std::uint8_t ch, std::uint8_t attribute) {
  const auto at = static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1)) * 2;
  video[at] = ch;
  video[at + 1] = attribute;
}

// Spaces in attribute 07 hex rather than zero bytes, so that a case which puts a space with
// another attribute changes the attribute alone.
VideoMemory Blank() {
  VideoMemory video{};
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) Put(video, column, row, ' ', 0x07);
  }
  return video;
}

struct DamageCase {
  const char* name;
  // Edits a copy of the blank frame; the cells it alters are the only difference between the two
  // frames.
  std::function<void(VideoMemory&)> change;
  // The terminal's size, which may be smaller or larger than the screen.
  int rows, columns;
  // Each run is the row, the first column and the last column, both ends included. The runs are
  // expected from top to bottom and from left to right.
  std::vector<CellRun> runs;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamageRuns : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageRuns, CoverExactlyTheChangedCells) {
  const DamageCase& c = GetParam();
  const VideoMemory shown = Blank();
  VideoMemory next = shown;
  c.change(next);
  EXPECT_EQ(ChangedRuns(&shown, next, c.rows, c.columns), c.runs);
}

const DamageCase kDamageCases[] = {
    {"NothingChanged", [](VideoMemory&) {}, 25, 80, {}},
    {"OneCharacter", [](VideoMemory& v) { Put(v, 5, 3, 'x', 0x07); }, 25, 80, {{3, 5, 5}}},
    {"AttributeOnly", [](VideoMemory& v) { Put(v, 80, 25, ' ', 0x1F); }, 25, 80, {{25, 80, 80}}},
    {"AdjacentCellsAreOneRun",
     [](VideoMemory& v) {
       Put(v, 1, 1, 'a', 0x07);
       Put(v, 2, 1, 'b', 0x07);
       Put(v, 3, 1, 'c', 0x07);
     },
     25,
     80,
     {{1, 1, 3}}},
    {"GapsSplitRuns",
     [](VideoMemory& v) {
       // Column 2 is untouched, so row 1 gives two runs, while columns 79 and 80 of row 24 touch
       // and give one.
       Put(v, 1, 1, 'a', 0x07);
       Put(v, 3, 1, 'c', 0x07);
       Put(v, 79, 24, 'y', 0x07);
       Put(v, 80, 24, 'z', 0x07);
     },
     25,
     80,
     {{1, 1, 1}, {1, 3, 3}, {24, 79, 80}}},
    {"CellsOutsideASmallTerminalAreLeftOut",
     [](VideoMemory& v) {
       // On 60 columns and 20 rows the run that would reach column 61 ends at 60, and the change
       // in row 21 gives no run.
       Put(v, 59, 2, 'a', 0x07);
       Put(v, 60, 2, 'b', 0x07);
       Put(v, 61, 2, 'c', 0x07);
       Put(v, 1, 21, 'd', 0x07);
     },
     20,
     60,
     {{2, 59, 60}}},
};

INSTANTIATE_TEST_SUITE_P(Frames, DamageRuns, ::testing::ValuesIn(kDamageCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A null frame means that nothing is known to be on the terminal, so even blank cells must be
// drawn: one run for each row, over the full visible width.
TEST(DamageRuns, WithoutAShownFrameEveryVisibleRowIsDrawn) {
  const VideoMemory next = Blank();
  std::vector<CellRun> full;
  for (int row = 1; row <= 25; ++row) full.push_back({row, 1, 80});
  EXPECT_EQ(ChangedRuns(nullptr, next, 25, 80), full);
  EXPECT_EQ(ChangedRuns(nullptr, next, 50, 132), full);  // a big terminal: still 80x25
  std::vector<CellRun> part;
  for (int row = 1; row <= 20; ++row) part.push_back({row, 1, 60});
  EXPECT_EQ(ChangedRuns(nullptr, next, 20, 60), part);
}

}  // namespace
}  // namespace zb::test
