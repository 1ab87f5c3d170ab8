// The cursor-position report scanner.
#include "platform/cursor_report.hpp"

namespace zb {
namespace {

// Cuts cursor-position reports out of a byte stream with a state machine that lasts from one Feed
// to the next. Bytes of a possible report wait in held_; a byte that breaks the pattern sends them
// on in their order, while a finished report goes to reports_ until TakeReports empties it.
constexpr std::uint8_t kEsc = 0x1B;

}  // namespace

void CursorReportScanner::Release(std::vector<std::uint8_t>& out) {
  out.insert(out.end(), held_.begin(), held_.end());
  held_.clear();
}

std::vector<CursorReport> CursorReportScanner::TakeReports() {
  std::vector<CursorReport> taken;
  taken.swap(reports_);
  return taken;
}

void CursorReportScanner::Byte(std::uint8_t byte, std::vector<std::uint8_t>& out) {
  if (held_.empty()) {
    if (byte == kEsc) {
      held_.push_back(static_cast<char>(byte));
    } else {
      out.push_back(byte);
    }
    return;
  }
  if (held_.size() == 1) {
    if (byte == '[') {
      held_.push_back('[');
      row_ = column_ = 0;
      digits_ = 0;
      in_column_ = false;
      return;
    }
  } else if (byte >= '0' && byte <= '9' && digits_ < kMostDigits) {
    // Four digits at most keep each number within 9999: ESC [ 12;40R gives row 12, column 40.
    int& number = in_column_ ? column_ : row_;
    number = number * 10 + (byte - '0');
    ++digits_;
    held_.push_back(static_cast<char>(byte));
    return;
  } else if (byte == ';' && !in_column_ && digits_ > 0) {
    in_column_ = true;
    digits_ = 0;
    held_.push_back(';');
    return;
  } else if (byte == 'R' && in_column_ && digits_ > 0) {
    reports_.push_back({row_, column_});
    held_.clear();
    return;
  }
  // No report after all: what was held goes on, and this byte is looked at afresh.
  Release(out);
  // Release emptied held_, so this call recurses only once, and a second ESC can still start a
  // report.
  Byte(byte, out);
}

void CursorReportScanner::Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  for (const std::uint8_t byte : in) Byte(byte, out);
}

}  // namespace zb
