// Word file to word-list text: encoding detection, line splitting, checks per word.
#include "expand/word_list_text.hpp"

#include <optional>

#include "platform/cp437.hpp"

namespace zb {
namespace {

// Turns a word file into CP437 list text, and list text back into UTF-8 lines. PrepareWordList
// cuts the file at a Ctrl-Z, settles one encoding for all of it, then splits it into lines and
// trims them. ToCp437 converts and checks each trimmed word; a refused one goes to left_out with
// its line number, the others are appended to plain. The cut comes before the encoding test, so
// bytes after the Ctrl-Z cannot sway it.
constexpr std::size_t kShortest = 2;
constexpr std::size_t kLongest = 40;

// DecodeUtf8 moves pos past each character, so the loop has no step of its own. After a false
// return any_non_ascii covers only the part read so far.
bool ValidUtf8(std::string_view text, bool& any_non_ascii) {
  any_non_ascii = false;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) >= 0x80) any_non_ascii = true;
    if (!DecodeUtf8(text, pos)) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Refusal {
  LeftOutBecause because;
  std::string reason;
};

// The word in CP437, or the reason it is left out.
std::string ToCp437(std::string_view word, WordFileEncoding encoding, const RevealableCharacter& revealable,
                    std::optional<Refusal>& refusal) {
  std::string out;
  if (encoding == WordFileEncoding::kCp437) {
    out.assign(word);
  } else {
    for (std::size_t pos = 0; pos < word.size();) {
      const auto cp = DecodeUtf8(word, pos);
      const int b = cp ? UnicodeToCp437(*cp) : -1;
      // Tested before b, so a control character is reported as one whatever UnicodeToCp437 gives
      // for it. Bytes that do not decode leave b at -1 and fall to the next refusal.
      if (cp && (*cp < 0x20 || *cp == 0x7F)) {
        refusal = {LeftOutBecause::kControlCharacter, "has a control character"};
        return {};
      }
      if (b < 0) {
        refusal = {LeftOutBecause::kNotInCp437, "has a character that CP437 lacks"};
        return {};
      }
      out.push_back(static_cast<char>(b));
    }
  }
  // CP437 input meets its first control check here, as its bytes were copied unconverted. A tab
  // inside such a word is refused too: trimming removes tabs only at the ends.
  for (const char c : out) {
    // Also the CP437 glyphs of the control bytes: written out they would be read as a
    // line end, a Ctrl-Z and the like.
    if (static_cast<unsigned char>(c) < 0x20) {
      refusal = {LeftOutBecause::kControlCharacter, "has a control character"};
      return {};
    }
  }
  // Measured after conversion, at one byte per character: an é that took two bytes in UTF-8 counts
  // once. Lengths of exactly 2 and 40 pass.
  if (out.size() < kShortest) refusal = {LeftOutBecause::kLength, "is shorter than 2 characters"};
  if (out.size() > kLongest) refusal = {LeftOutBecause::kLength, "is longer than 40 characters"};
  if (refusal) return {};
  // Runs last and stops at the first character that fails, so a word with several problems is
  // listed with one reason.
  for (const char c : out) {
    if (!revealable(static_cast<std::uint8_t>(c))) {
      std::string shown = "a space";
      if (c != ' ') {
        shown = "\"";
        shown += Utf8FromCp437(std::string(1, c));
        shown += '"';
      }
      refusal = {LeftOutBecause::kNeverCompleted, "can never be completed: no guess reveals " + shown};
      return {};
    }
  }
  return out;
}

}  // namespace

std::string_view EncodingName(WordFileEncoding encoding) {
  switch (encoding) {
    case WordFileEncoding::kAscii:
      return "ASCII";
    case WordFileEncoding::kUtf8:
      return "UTF-8";
    case WordFileEncoding::kCp437:
      return "CP437";
  }
  return "?";
}

std::string_view LeftOutGroupName(LeftOutBecause because) {
  switch (because) {
    case LeftOutBecause::kNotInCp437:
      return "with a character CP437 lacks";
    case LeftOutBecause::kControlCharacter:
      return "with a control character";
    case LeftOutBecause::kLength:
      return "outside 2-40 characters";
    case LeftOutBecause::kNeverCompleted:
      return "that can never be completed";
  }
  return "?";
}

PreparedWordList PrepareWordList(std::string_view file, const RevealableCharacter& revealable) {
  PreparedWordList list;
  bool bom = false;
  // The mark is removed so that it does not become part of the first word, and remembered so that
  // a file of plain ASCII behind it still counts as UTF-8.
  if (file.substr(0, 3) == "\xEF\xBB\xBF") {
    file.remove_prefix(3);
    bom = true;
  }
  if (const auto eof = file.find('\x1A'); eof != std::string_view::npos) file = file.substr(0, eof);
  bool any_non_ascii = false;
  if (ValidUtf8(file, any_non_ascii)) {
    list.encoding = any_non_ascii || bom ? WordFileEncoding::kUtf8 : WordFileEncoding::kAscii;
  } else {
    list.encoding = WordFileEncoding::kCp437;
  }

  std::size_t line = 0;
  for (std::size_t pos = 0; pos < file.size();) {
    std::size_t end = file.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = file.size();
    std::string_view word = file.substr(pos, end - pos);
    pos = end;
    if (pos < file.size() && file[pos] == '\r') {
      ++pos;
      if (pos < file.size() && file[pos] == '\n') ++pos;
    } else if (pos < file.size()) {
      ++pos;  // LF
    }
    // Counted before blank lines are skipped, so the numbers in left_out match the lines of the
    // word file.
    ++line;
    while (!word.empty() && IsBlank(word.front())) word.remove_prefix(1);
    while (!word.empty() && IsBlank(word.back())) word.remove_suffix(1);
    if (word.empty()) continue;
    std::optional<Refusal> refusal;
    const std::string cp437 = ToCp437(word, list.encoding, revealable, refusal);
    if (refusal) {
      list.left_out.push_back({line,
                               list.encoding == WordFileEncoding::kCp437 ? Utf8FromCp437(word) : std::string(word),
                               refusal->because, refusal->reason});
      continue;
    }
    list.plain += cp437;
    list.plain += "\r\n";
    ++list.words;
  }
  return list;
}

std::string Utf8LinesOfListText(std::string_view cp437_text) {
  if (const auto eof = cp437_text.find('\x1A'); eof != std::string_view::npos) cp437_text = cp437_text.substr(0, eof);
  std::string out;
  out.reserve(cp437_text.size() + cp437_text.size() / 4);
  for (std::size_t pos = 0; pos < cp437_text.size();) {
    // Only a CR ends a line here; a lone LF does not. For "ab\r\ncd" end is 2, pos becomes 3 on
    // the LF and then 4 on the c. A last line without a CR runs to the end of the text, and pos
    // then lies past it, which ends the loop.
    std::size_t end = cp437_text.find('\r', pos);
    if (end == std::string_view::npos) end = cp437_text.size();
    out += Utf8FromCp437(cp437_text.substr(pos, end - pos));
    out += '\n';
    pos = end + 1;
    if (pos < cp437_text.size() && cp437_text[pos] == '\n') ++pos;
  }
  return out;
}

}  // namespace zb
