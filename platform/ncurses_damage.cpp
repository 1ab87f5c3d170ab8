// Changed-cell runs between two frames of video memory.
#include "platform/ncurses_damage.hpp"

#include <algorithm>

namespace zb {
namespace {

// Compares two frames cell by cell and gathers neighbouring changed cells of a row into runs.
bool CellDiffers(const VideoMemory& a, const VideoMemory& b, std::size_t offset) {
  return a[offset] != b[offset] || a[offset + 1] != b[offset + 1];
}

}  // namespace

std::vector<CellRun> ChangedRuns(const VideoMemory* shown, const VideoMemory& next, int rows, int columns) {
  // Clamping keeps the offsets inside the video memory; a size of 0 or less gives no runs.
  rows = std::clamp(rows, 0, kScreenRows);
  columns = std::clamp(columns, 0, kScreenColumns);
  std::vector<CellRun> runs;
  for (int row = 1; row <= rows; ++row) {
    if (shown == nullptr) {
      if (columns > 0) runs.push_back({row, 1, columns});
      continue;
    }
    int column = 1;
    while (column <= columns) {
      // The row stride is the full screen width even when fewer columns are compared.
      const auto at = [&](int c) { return static_cast<std::size_t>((row - 1) * kScreenColumns + (c - 1)) * 2; };
      if (!CellDiffers(*shown, next, at(column))) {
        ++column;
        continue;
      }
      const int first = column;
      while (column <= columns && CellDiffers(*shown, next, at(column))) ++column;
      // The scan stops one past the run: changed cells 3 to 5 leave column at 6, giving last 5.
      runs.push_back({row, first, column - 1});
    }
  }
  return runs;
}

}  // namespace zb
