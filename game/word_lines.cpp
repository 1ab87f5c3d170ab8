// The line rules of the word draw, byte by byte.
#include "game/word_lines.hpp"

namespace zb {
namespace {

constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kKept = kLongestWord + 1;

bool IsDrawable(std::uint64_t length) { return length >= kShortestWord && length <= kLongestWord; }

}  // namespace

// All state lives in members, so pieces may be cut anywhere: a CR at the end of one piece and its
// LF at the start of the next still make one line end.
bool LineCounter::Add(std::string_view text) {
  if (ended_) return false;
  for (const char c : text) {
    if (c == kCtrlZ) {
      ended_ = true;
      return false;
    }
    ++text_bytes_;
    if (position_.lf_ends_line) {
      position_.lf_ends_line = false;
      // Only an LF right after a CR is dropped; an LF anywhere else counts as a character of its
      // line.
      if (c == '\n') continue;
    }
    if (c == '\r') {
      if (IsDrawable(length_)) ++drawable_;
      ++position_.line_ends;
      position_.in_line = false;
      position_.lf_ends_line = true;
      length_ = 0;
    } else {
      ++length_;
      position_.in_line = true;
    }
  }
  return true;
}

std::uint64_t LineCounter::Lines() const {
  // "ab", CR, LF, "cd" gives one line end plus an open line, so 2; without the "cd" it gives 1.
  const std::uint64_t lines = position_.line_ends + (position_.in_line ? 1 : 0);
  return lines == 0 ? 1 : lines;
}

std::uint64_t LineCounter::DrawableLines() const {
  return drawable_ + (position_.in_line && IsDrawable(length_) ? 1 : 0);
}

LinePicker::LinePicker(const LinePosition& from, std::uint64_t line)
    : to_skip_(line - 1 - from.line_ends), lf_ends_line_(from.lf_ends_line) {}

bool LinePicker::Add(std::string_view text) {
  for (const char c : text) {
    if (done_) break;
    if (c == kCtrlZ) {
      done_ = true;
      break;
    }
    if (lf_ends_line_) {
      lf_ends_line_ = false;
      if (c == '\n') continue;
    }
    if (to_skip_ > 0) {
      if (c == '\r') {
        --to_skip_;
        lf_ends_line_ = true;
      }
      continue;
    }
    if (c == '\r') {
      done_ = true;
    } else {
      line_.push_back(c);
      if (line_.size() == kKept) done_ = true;
    }
  }
  return done_;
}

}  // namespace zb
