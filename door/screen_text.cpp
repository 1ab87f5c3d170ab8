// Screen cells to text lines.
#include "door/screen_text.hpp"

#include "door/console.hpp"
#include "platform/cp437.hpp"

namespace zb {

std::string ScreenText(const Console& console) {
  std::string text;
  std::string pending;  // empty rows, written only when a row with text follows
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string cells;
    for (int column = 1; column <= kScreenColumns; ++column) cells += static_cast<char>(console.CharAt(column, row));
    const std::size_t end = cells.find_last_not_of(std::string(" \0", 2));
    if (end == std::string::npos) {
      pending += '\n';
      continue;
    }
    text += pending + Utf8Glyphs(cells.substr(0, end + 1)) + '\n';
    pending.clear();
  }
  return text;
}

}  // namespace zb
