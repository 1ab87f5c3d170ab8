// The first lines of a small text file handed over by another program (a drop file),
// read without trusting what the name leads to: only a regular file is read (anything
// else is not even opened), it is opened without blocking (a FIFO swapped in cannot hold
// the program up) and checked again once open, and only the lines asked
// for are kept, each cut to a bound, so no file can make the program read without end
// into memory.
#pragma once

#include <cstddef>
#include <string>

namespace zb {

struct FileHead {
  enum class Result { kRead, kNotRegular, kFailed };
  Result result = Result::kFailed;
  int error = 0;     // errno when kFailed
  std::string text;  // kRead: the lines, each ended with CR LF
};

// Reads up to `max_lines` lines of the file at `host_path`, each cut to `max_line_bytes`
// (the rest of a longer line is skipped unread into memory). Lines end at CR, CR LF or a
// lone LF; Ctrl-Z ends the text; a last line without a line end counts as a line.
FileHead ReadFileHead(const std::string& host_path, std::size_t max_lines, std::size_t max_line_bytes);

}  // namespace zb
