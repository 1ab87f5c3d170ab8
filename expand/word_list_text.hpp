// Turning a sysop's word file into the plain text of a word list: one word per line in
// CP437, every line ended by CR LF (the draw reads DOS lines; a lone LF would glue the
// whole file into one line). The file may be UTF-8 or CP437; the encoder tool packs the
// result.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

enum class WordFileEncoding { kAscii, kUtf8, kCp437 };

// "ASCII", "UTF-8" or "CP437".
std::string_view EncodingName(WordFileEncoding encoding);

struct LeftOutWord {
  std::size_t line = 0;   // 1-based line of the word file
  std::string word_utf8;  // as the sysop wrote it, for the report
  std::string reason;
};

struct PreparedWordList {
  WordFileEncoding encoding = WordFileEncoding::kAscii;
  std::string plain;  // CP437, "word\r\n" per usable word
  std::size_t words = 0;
  std::vector<LeftOutWord> left_out;
};

// Reads the file as UTF-8 when it is valid UTF-8 (a byte-order mark is skipped), else as
// CP437. Lines end at LF, CR or CR LF; a Ctrl-Z ends the file; spaces and tabs around a
// word are dropped and empty lines skipped. A word is left out (and listed) when it has a
// character CP437 lacks, a control character, or fewer than 2 or more than 40 characters.
PreparedWordList PrepareWordList(std::string_view file);

}  // namespace zb
