// Which cells of the sysop's display must be drawn again: runs of changed cells per row,
// found by comparing the video memory with the one last shown.
#pragma once

#include <vector>

#include "platform/console_backend.hpp"

namespace zb {

// 1-based row, first and last column inclusive.
struct CellRun {
  int row = 0;
  int first = 0;
  int last = 0;
  bool operator==(const CellRun&) const = default;
};

// The runs where `next` differs from `shown` (a character or an attribute); with no shown
// screen (the first frame, after a resize) every row is one run. Only the top-left
// `rows` x `columns` are looked at: a smaller terminal shows just that part.
std::vector<CellRun> ChangedRuns(const VideoMemory* shown, const VideoMemory& next, int rows, int columns);

}  // namespace zb
