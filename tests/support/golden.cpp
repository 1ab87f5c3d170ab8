// Golden files and the console's screen as a golden text.
#include "tests/support/golden.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/cp437.hpp"
#include "tests/support/fakes.hpp"

namespace zb::test {

// Compares a test's text byte for byte with a golden file, or rewrites that file when the
// environment asks for it, and turns a console into text fit for such a comparison.
void ExpectMatchesGolden(const std::string& actual, const std::string& path) {
  const std::filesystem::path file = std::filesystem::path(ZORBELIN_SOURCE_DIR) / "tests" / path;
  if (const char* update = std::getenv("ZORBELIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << actual;
    ASSERT_TRUE(out.good()) << "could not rewrite " << file;
    // Returns without comparing, so a rewriting run says nothing about whether the text was right.
    return;
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden file " << file << " (ZORBELIN_UPDATE_GOLDEN=1 makes it)";
  const std::string expected(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(actual, expected) << "differs from " << file;
}

std::string ScreenWithAttributes(const Console& console) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    // Trimmed while each cell is still one byte, so that byte 00, which shows as a blank, is
    // dropped at the end like a space.
    std::string cells;
    for (int column = 1; column <= kScreenColumns; ++column)
      cells.push_back(static_cast<char>(console.CharAt(column, row)));
    while (!cells.empty() && (cells.back() == ' ' || cells.back() == 0)) cells.pop_back();
    out += Utf8Glyphs(cells) + "\n";
  }
  out += "--- attributes\n";
  for (int row = 1; row <= kScreenRows; ++row) {
    out += "row " + std::to_string(row) + ":";
    // Each pass writes one run and the next starts just after it. A row of 07 with 1F in columns
    // 10 to 12 gives "1-9 07, 10-12 1F, 13-80 07".
    for (int first = 1; first <= kScreenColumns;) {
      const std::uint8_t attribute = console.AttributeAt(first, row);
      int last = first;
      while (last < kScreenColumns && console.AttributeAt(last + 1, row) == attribute) ++last;
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", attribute);
      out += first == 1 ? " " : ", ";
      out += std::to_string(first);
      if (last > first) {
        out += '-';
        out += std::to_string(last);
      }
      out += ' ';
      out += hex;
      first = last + 1;
    }
    out += "\n";
  }
  return out;
}

}  // namespace zb::test
