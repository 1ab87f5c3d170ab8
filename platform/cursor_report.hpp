// Cursor-position reports (ESC [ row ; column R, the terminal's answer to ESC [ 6 n) taken
// out of the caller's input. A report split across reads is still recognised; bytes
// that only looked like the start of one go on as they came. Numbers are bounded: a
// longer run of digits is no report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zb {

struct CursorReport {
  int row = 0;
  int column = 0;
};

class CursorReportScanner {
 public:
  // Appends the bytes of `in` that are no part of a report to `out`.
  void Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
  // The reports seen since the last call, oldest first.
  std::vector<CursorReport> TakeReports();
  // Gives back what is held as the possible start of a report.
  void Release(std::vector<std::uint8_t>& out);

 private:
  static constexpr std::size_t kMostDigits = 4;
  void Byte(std::uint8_t byte, std::vector<std::uint8_t>& out);

  std::string held_;  // ESC, "[", the row, ";", the column so far
  int row_ = 0;
  int column_ = 0;
  std::size_t digits_ = 0;
  bool in_column_ = false;
  std::vector<CursorReport> reports_;
};

}  // namespace zb
