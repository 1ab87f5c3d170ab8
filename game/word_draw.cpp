// The word draw: expand, count, pick, read, delete; the temporary word file is private to
// this process so that nodes sharing a folder never touch each other's file.
#include "game/word_draw.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "door/console.hpp"
#include "door/door.hpp"
#include "expand/expand_file.hpp"
#include "expand/word_list_format.hpp"
#include "platform/clock.hpp"
#include "platform/cp437.hpp"
#include "platform/dos_error.hpp"
#include "platform/files.hpp"
#include "platform/finnish_case.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

constexpr std::size_t kShortestWord = 2;
constexpr std::size_t kLongestWord = 40;
constexpr std::size_t kLongestLine = 255;

// DOS text lines read from a file block by block: a line ends at CR, an LF right after
// the CR belongs to the line end, a Ctrl-Z or the end of the data ends the file.
class TextLines {
 public:
  TextLines(int fd, std::string_view name) : fd_(fd), name_(name) {}

  void Rewind() {
    if (CurrentFiles().Rewind(fd_) != 0) StopWithErrno(errno, name_, "seek", false);
    pos_ = fill_ = 0;
    ended_ = false;
  }

  bool AtEnd() { return pos_ == fill_ && !Fill(); }

  // Reads one line; keeps at most `keep` of its characters in `line` (when given) and
  // returns its whole length.
  std::size_t ReadLine(std::string* line, std::size_t keep) {
    std::size_t length = 0;
    for (;;) {
      if (pos_ == fill_ && !Fill()) return length;
      const char* start = buffer_ + pos_;
      const auto* cr = static_cast<const char*>(std::memchr(start, '\r', fill_ - pos_));
      const std::size_t run = cr != nullptr ? static_cast<std::size_t>(cr - start) : fill_ - pos_;
      if (line != nullptr && line->size() < keep) line->append(start, std::min(run, keep - line->size()));
      length += run;
      pos_ += run;
      if (cr == nullptr) continue;
      ++pos_;
      if (pos_ == fill_ && !Fill()) return length;
      if (buffer_[pos_] == '\n') ++pos_;
      return length;
    }
  }

  // Skips `count` lines from here (the start of a line), as that many ReadLine calls
  // would, but a block at a time: only the CRs end lines, whole blocks with too few of
  // them are passed over at once, and the LF right after the last one belongs to its
  // line end.
  void SkipLines(std::uint64_t count) {
    while (count > 0) {
      if (pos_ == fill_ && !Fill()) return;
      const char* p = buffer_ + pos_;
      const char* const end = buffer_ + fill_;
      const auto in_block = static_cast<std::uint64_t>(std::count(p, end, '\r'));
      if (in_block < count) {
        count -= in_block;
        pos_ = fill_;
        continue;
      }
      while (*p != '\r' || --count > 0) ++p;
      pos_ = static_cast<std::size_t>(p - buffer_) + 1;
      if (pos_ == fill_ && !Fill()) return;
      if (buffer_[pos_] == '\n') ++pos_;
    }
  }

  // The number of lines from here (the start of a line) to the end of the file, counted
  // as ReadLine would read them, but a block at a time: each CR ends a line, and
  // characters after the last line end make one more.
  std::uint64_t CountToEnd() {
    std::uint64_t lines = 0;
    char last = 0, before_last = 0;
    bool any = false;
    while (pos_ < fill_ || Fill()) {
      const char* start = buffer_ + pos_;
      const std::size_t size = fill_ - pos_;
      lines += static_cast<std::uint64_t>(std::count(start, start + size, '\r'));
      before_last = size >= 2 ? start[size - 2] : last;
      last = start[size - 1];
      any = true;
      pos_ = fill_;
    }
    if (!any) return 0;
    const bool ends_with_line_end = last == '\r' || (last == '\n' && before_last == '\r');
    return lines + (ends_with_line_end ? 0 : 1);
  }

 private:
  // Loads the next block; false at the end of the file.
  bool Fill() {
    if (ended_) return false;
    const ssize_t n = ReadUpTo(fd_, buffer_, sizeof buffer_);
    if (n < 0) StopWithErrno(errno, name_, "read", false);
    pos_ = 0;
    fill_ = static_cast<std::size_t>(n);
    if (const void* eof = std::memchr(buffer_, '\x1A', fill_)) {
      fill_ = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_);
      ended_ = true;
    }
    if (n == 0) ended_ = true;
    return fill_ > 0;
  }

  int fd_;
  std::string_view name_;
  char buffer_[kBlockSize];
  std::size_t pos_ = 0;
  std::size_t fill_ = 0;
  bool ended_ = false;
};

// "$$_zorbe." with the extension DB B2 B1, then a dot and the unique part.
constexpr std::string_view kStemCp437 = "$$_zorbe.\xDB\xB2\xB1.";

// The temporary word file: created exclusively under a fresh name and used through the
// descriptor of that creation only, so a link put in its place meanwhile is never
// followed. Removed on every way out of the draw (a stop included) unless the draw has
// already deleted it.
class TemporaryWordFile {
 public:
  TemporaryWordFile() {
    std::string host = Utf8FromCp437(kStemCp437) + "XXXXXX";
    file_ = FileDescriptor(CurrentFiles().CreateUnique(host));
    if (!file_.IsOpen()) StopWithErrno(errno, kStemCp437, "create", true);
    host_ = host;
    cp437_ = std::string(kStemCp437) + host.substr(host.size() - 6);
  }
  ~TemporaryWordFile() {
    if (!host_.empty()) CurrentFiles().Remove(host_);
  }
  TemporaryWordFile(const TemporaryWordFile&) = delete;
  TemporaryWordFile& operator=(const TemporaryWordFile&) = delete;

  int Fd() const { return file_.Get(); }
  const std::string& Cp437Name() const { return cp437_; }

  // Truncates the file to zero length, closes it and deletes it.
  void EmptyAndDelete() {
    if (CurrentFiles().TruncateToEmpty(file_.Get()) != 0) StopWithErrno(errno, cp437_, "truncate", true);
    if (!file_.Close()) StopWithErrno(errno, cp437_, "close", true);
    if (CurrentFiles().Remove(host_) != 0) StopWithErrno(errno, cp437_, "delete", true);
    host_.clear();
  }

 private:
  FileDescriptor file_;
  std::string host_;
  std::string cp437_;
};

struct Count {
  std::uint64_t lines = 0;
  bool any_acceptable = false;
};

// Counts the lines from the start, at least 1 even for an empty file. When asked, also
// says whether any line has an acceptable length: line by line up to the first one, in
// blocks after it.
Count CountLines(TextLines& lines, bool look_for_acceptable) {
  Count count;
  lines.Rewind();
  if (look_for_acceptable) {
    do {
      const std::size_t length = lines.ReadLine(nullptr, 0);
      ++count.lines;
      count.any_acceptable = length >= kShortestWord && length <= kLongestWord;
    } while (!count.any_acceptable && !lines.AtEnd());
  }
  count.lines += lines.CountToEnd();
  if (count.lines == 0) count.lines = 1;
  return count;
}

[[noreturn]] void StopUnrecognized(Console& console) {
  console.WriteLn(Cp437(kUnrecognizedText));
  console.Flush();
  StopProgram(kExitRegisterFullOrBadList,
              SysopLine(std::string(kWordListName) + ": " + std::string(kUnrecognizedText)));
}

[[noreturn]] void StopNoWord(Console& console) {
  console.WriteLn(Cp437("The word list holds no word of 2 to 40 characters."));
  console.Flush();
  StopProgram(kExitRegisterFullOrBadList,
              SysopLine(std::string(kWordListName) + ": no line of 2 to 40 characters to draw a word from"));
}

}  // namespace

void WordDrawSetup(Random& random, Clock& clock) {
  SetExpectedSignature(kWordListSignatureLow, kWordListSignatureHigh);
  random.seed(clock.Seed());
}

bool IsTemporaryWordFileName(std::string_view host_name) {
  return EndsInUniquePart(host_name, Utf8FromCp437(kStemCp437));
}

std::string DrawWord(Door& door, Random& random) {
  TemporaryWordFile temp;
  if (ExpandFileInto(kWordListName, temp.Fd(), temp.Cp437Name()) == ExpandResult::kUnrecognized)
    StopUnrecognized(door.console);

  std::string candidate;
  TextLines lines(temp.Fd(), temp.Cp437Name());
  for (bool first_pass = true;; first_pass = false) {
    const Count count = CountLines(lines, first_pass);
    // Every pass would reject again: a list without a single usable line cannot end.
    if (first_pass && !count.any_acceptable) StopNoWord(door.console);
    const std::uint64_t r = std::uniform_int_distribution<std::uint64_t>(1, count.lines)(random);
    lines.Rewind();
    lines.SkipLines(r - 1);
    candidate.clear();
    lines.ReadLine(&candidate, kLongestLine);
    if (candidate.size() >= kShortestWord && candidate.size() <= kLongestWord) break;
  }
  temp.EmptyAndDelete();
  return FinnishUpper(candidate);
}

}  // namespace zb
