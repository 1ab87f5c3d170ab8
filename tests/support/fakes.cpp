// Helpers of the test stand-ins.
#include "support/fakes.hpp"

#include <cstdio>

#include "platform/cp437.hpp"

namespace zb::test {

// Reads the fixture's console back cell by cell, rows and columns counted from 1; code-page bytes
// become UTF-8 once a row is complete.
std::string DoorFixture::ScreenRow(int row) const {
  std::string cells;
  for (int column = 1; column <= kScreenColumns; ++column)
    cells.push_back(static_cast<char>(console.CharAt(column, row)));
  return Utf8Glyphs(cells);
}

std::string DoorFixture::ScreenText() const {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text = ScreenRow(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (const char c : bytes) {
    // The cast keeps a byte such as E4 from being sign-extended, so it prints as two digits and
    // fits buf.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

}  // namespace zb::test
