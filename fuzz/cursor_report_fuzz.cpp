// Fuzzes the cursor-report scanner with hostile caller bytes: it must never read or write
// out of bounds, give back every byte that is no report (what it passes, what it holds
// and the reports' own bytes add up to the input), and give the same result however the
// stream is split into reads (the first input byte picks the splits).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/cursor_report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 7;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);

  zb::CursorReportScanner whole;
  std::vector<std::uint8_t> at_once;
  whole.Feed(stream, at_once);
  const auto reports = whole.TakeReports();
  whole.Release(at_once);

  zb::CursorReportScanner pieces;
  std::vector<std::uint8_t> split;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    pieces.Feed(stream.subspan(at, std::min(step, stream.size() - at)), split);
  }
  const auto split_reports = pieces.TakeReports();
  pieces.Release(split);

  if (at_once != split || reports.size() != split_reports.size()) std::abort();
  // A report is at least ESC [ d ; d R: six bytes of the input each.
  if (at_once.size() + 6 * reports.size() > stream.size()) std::abort();
  if (reports.empty() && at_once.size() != stream.size()) std::abort();
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].row != split_reports[i].row || reports[i].column != split_reports[i].column) std::abort();
    if (reports[i].row > 9999 || reports[i].column > 9999) std::abort();
  }
  return 0;
}
