// Bounded reads of a regular file's first lines.
#include "platform/file_head.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"

namespace zb {

// Scans the file in blocks of 4096 bytes and gathers its lines into one string, turning every kind
// of line end into CR LF. The file type is checked by name and again on the open descriptor. An
// early return leaves the result at kNotRegular, or at its default kFailed with errno beside it;
// kRead is set only once the scan has ended without an error.
FileHead ReadFileHead(const std::string& host_path, std::size_t max_lines, std::size_t max_line_bytes) {
  FileHead head;
  // A device is not even opened (opening a serial line can hang up its modem); the check
  // after the open catches a name swapped in between.
  struct stat named {};
  // A stat that fails is passed over here, so that the open below meets the same name and supplies
  // the errno.
  if (::stat(host_path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    head.result = FileHead::Result::kNotRegular;
    return head;
  }
  const FileDescriptor file = OpenFile(host_path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file.IsOpen()) {
    head.error = errno;
    return head;
  }
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) {
    head.error = errno;
    return head;
  }
  if (!S_ISREG(st.st_mode)) {
    head.result = FileHead::Result::kNotRegular;
    return head;
  }
  std::size_t lines = 0;
  std::size_t line_bytes = 0;
  bool after_cr = false;
  bool in_line = false;
  const auto end_line = [&] {
    head.text += "\r\n";
    ++lines;
    line_bytes = 0;
    in_line = false;
  };
  char buf[4096];
  bool done = max_lines == 0;
  while (!done) {
    const ssize_t n = CurrentFiles().Read(file.Get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      head.error = errno;
      return head;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n && !done; ++i) {
      const char c = buf[i];
      // The flag outlives the block, so a CR that ends one read and an LF that starts the next
      // still make one line end. "a\r\n\nb" gives three lines: "a", an empty one and "b".
      if (after_cr) {
        after_cr = false;
        if (c == '\n') continue;
      }
      if (c == '\x1A') {
        done = true;
      } else if (c == '\r' || c == '\n') {
        after_cr = c == '\r';
        end_line();
        done = lines == max_lines;
      } else {
        in_line = true;
        if (line_bytes < max_line_bytes) {
          head.text += c;
          ++line_bytes;
        }
      }
    }
  }
  // Closes a last line that the end of the file or Ctrl-Z cut off; when either comes right after a
  // line end, no empty line is added.
  if (in_line && lines < max_lines) end_line();
  head.result = FileHead::Result::kRead;
  return head;
}

}  // namespace zb
