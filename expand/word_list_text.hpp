// Turning a sysop's word file into the plain text of a word list: one word per line in
// CP437, every line ended by CR LF (the draw reads DOS lines; a lone LF would glue the
// whole file into one line). The file may be UTF-8 or CP437; the encoder tool packs the
// result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

enum class WordFileEncoding { kAscii, kUtf8, kCp437 };

// "ASCII", "UTF-8" or "CP437".
std::string_view EncodingName(WordFileEncoding encoding);

enum class LeftOutBecause { kNotInCp437, kControlCharacter, kLength, kNeverCompleted };

// "with a character CP437 lacks", "outside 2-40 characters" and so on, for a count.
std::string_view LeftOutGroupName(LeftOutBecause because);

struct LeftOutWord {
  std::size_t line = 0;   // 1-based line of the word file
  std::string word_utf8;  // as the sysop wrote it, for the report
  LeftOutBecause because = LeftOutBecause::kNotInCp437;
  std::string reason;
};

struct PreparedWordList {
  WordFileEncoding encoding = WordFileEncoding::kAscii;
  std::string plain;  // CP437, "word\r\n" per usable word
  std::size_t words = 0;
  std::vector<LeftOutWord> left_out;
};

// Which CP437 characters of a word a caller can reveal in the game (the game decides).
using RevealableCharacter = std::function<bool(std::uint8_t cp437)>;

// Reads the file as UTF-8 when it is valid UTF-8 (a byte-order mark is skipped), else as
// CP437. Lines end at LF, CR or CR LF; a Ctrl-Z ends the file; spaces and tabs around a
// word are dropped and empty lines skipped. A word is left out (and listed) when it has a
// character CP437 lacks, a control character, fewer than 2 or more than 40 characters, or
// a character that is not `revealable`: such a word could never be completed.
PreparedWordList PrepareWordList(std::string_view file, const RevealableCharacter& revealable);

// The plain text of a word list (CP437, DOS lines) as UTF-8 lines ended by LF: the lines
// as the game reads them (a CR or CR LF ends one, a Ctrl-Z ends the text).
std::string Utf8LinesOfListText(std::string_view cp437_text);

}  // namespace zb
