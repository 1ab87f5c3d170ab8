// The cursor-report scanner: reports out of the caller's bytes, whole or split byte by
// byte, and everything else passed on unchanged.
#include "platform/cursor_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.hpp"

namespace zb {
namespace {

// One row serves both ways of feeding, so what is expected may not depend on how the input is cut
// up.
struct ScanCase {
  const char* name;
  std::string in;
  std::string passed;  // held bytes given back at the end included
  // Row first, then column, in the order they arrived: "\x1b[24;80R" gives {24, 80}.
  std::vector<std::pair<int, int>> reports;
};

// In EscRestartsAReport the second ESC shows that "\x1b[3" was no report, so those three bytes
// pass on and "\x1b[4;5R" still counts.
const ScanCase kScanCases[] = {
    {"TwoReportsAndAKey", "\x1b[3;1R\x1b[3;2Rk", "k", {{3, 1}, {3, 2}}},
    {"KeysAroundAReport", "ab\x1b[24;80Rc", "abc", {{24, 80}}},
    {"ArrowKeyIsNoReport", "\x1b[A\x1b[1;5A", "\x1b[A\x1b[1;5A", {}},
    {"NoColumnIsNoReport", "\x1b[3R", "\x1b[3R", {}},
    {"FiveDigitsAreNoReport", "\x1b[12345;1R", "\x1b[12345;1R", {}},
    {"EscRestartsAReport", "\x1b[3\x1b[4;5R", "\x1b[3", {{4, 5}}},
    {"LoneEscAtTheEndIsGivenBack", "x\x1b", "x\x1b", {}},
    {"CutReportIsGivenBack", "\x1b[12;", "\x1b[12;", {}},
};

TEST(CursorReportScanner, TakesReportsWholeOrSplit) {
  for (const ScanCase& c : kScanCases) {
    for (const bool split : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (split ? " byte by byte" : " whole"));
      // A new scanner for each run, since an unfinished sequence is held from one Feed to the
      // next.
      CursorReportScanner scanner;
      std::vector<std::uint8_t> out;
      const std::vector<std::uint8_t> in(c.in.begin(), c.in.end());
      if (split) {
        for (const std::uint8_t b : in) scanner.Feed(std::span(&b, 1), out);
      } else {
        scanner.Feed(in, out);
      }
      std::vector<std::pair<int, int>> reports;
      for (const CursorReport& r : scanner.TakeReports()) reports.emplace_back(r.row, r.column);
      // Must come before the comparison: for "x\x1b" the ESC reaches out only here.
      scanner.Release(out);
      // Compared as hex so that a failure shows the ESC bytes readably.
      EXPECT_EQ(test::Hex(std::string(out.begin(), out.end())), test::Hex(c.passed));
      EXPECT_EQ(reports, c.reports);
    }
  }
}

}  // namespace
}  // namespace zb
