// Reading text the DOS way: a line ends at CR, an LF right after the CR belongs to the
// line end, a lone LF is an ordinary character, and Ctrl-Z (1A) ends the text.
// Drop files from Linux BBS software end their lines with a lone LF, so that reader
// can also take LF as a line end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zb {

class DosTextReader {
 public:
  enum class LineEnds { kDos, kDosOrLf };

  explicit DosTextReader(std::string_view text, LineEnds ends = LineEnds::kDos);

  // True once the end of the data or a Ctrl-Z has been reached.
  bool AtEnd() const;

  // The next line without its line end; a line longer than `max` is cut there and the
  // rest of it skipped. Past the end: an empty line.
  std::string ReadLine(std::size_t max = 255);

  void Rewind() { pos_ = 0; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  LineEnds ends_;
};

}  // namespace zb
