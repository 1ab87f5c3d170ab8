// The word list's text read as the draw reads it, over pieces of decoded text: a line ends
// at a CR, an LF right after the CR belongs to that line end, a Ctrl-Z ends the text. The
// counter gives the line count the draw picks from (at least 1, even for no text) and the
// lines of 2-40 characters; the picker finds one line from a known position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zb {

inline constexpr std::size_t kShortestWord = 2;
inline constexpr std::size_t kLongestWord = 40;

// Where the line rules stand between two bytes of the text.
struct LinePosition {
  std::uint64_t line_ends = 0;  // CRs so far
  bool in_line = false;         // a character of an unended line came since the last line end
  bool lf_ends_line = false;    // the last byte was a CR, so an LF now belongs to its line end

  // 1-based number of the first line that starts here or later.
  std::uint64_t NextLineStart() const { return line_ends + (in_line ? 2 : 1); }
};

class LineCounter {
 public:
  // Takes the next piece; false once a Ctrl-Z has ended the text (nothing after it counts).
  bool Add(std::string_view text);
  bool Ended() const { return ended_; }
  const LinePosition& Position() const { return position_; }
  // Bytes of text so far, the Ctrl-Z and what follows it left out.
  std::uint64_t TextBytes() const { return text_bytes_; }
  // The lines so far; a last line without a line end counts. At least 1.
  std::uint64_t Lines() const;
  // Those of 2 to 40 characters.
  std::uint64_t DrawableLines() const;

 private:
  LinePosition position_;
  std::uint64_t length_ = 0;  // of the unended line
  std::uint64_t drawable_ = 0;
  std::uint64_t text_bytes_ = 0;
  bool ended_ = false;
};

// Reads line `line` (1-based) from a position at or before its start; keeps the first 41
// characters, enough to tell whether it is 2 to 40 long.
class LinePicker {
 public:
  LinePicker(const LinePosition& from, std::uint64_t line);
  // Takes the next piece; true once the line is read (its end, 41 characters, or a Ctrl-Z).
  bool Add(std::string_view text);
  bool Done() const { return done_; }
  // The line as far as it was read; at the end of the text it is complete as it is.
  const std::string& Line() const { return line_; }
  bool Drawable() const { return line_.size() >= kShortestWord && line_.size() <= kLongestWord; }

 private:
  std::uint64_t to_skip_;  // line ends before the line
  bool lf_ends_line_;
  std::string line_;
  bool done_ = false;
};

}  // namespace zb
