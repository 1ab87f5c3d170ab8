// Reading a PO file line by line: a keyword opens a field, a line of only a quoted
// string continues it, and a field of a new entry closes the last one.
#include "door/po_reader.hpp"

#include <cstdint>

namespace zb {
namespace {

enum class Field { kNone, kContext, kId, kPlural, kStr };

// The carriage return is stripped only at the end, which lets files with CR LF line ends read like
// those with LF.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A C-style quoted string as PO files write it; nullopt with `why` set when it is not one.
std::optional<std::string> Unquoted(std::string_view s, std::string& why) {
  // The length test matters for a lone quote, which is both front and back; without it the size
  // minus 2 below would wrap around.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
    why = "a string must stand in double quotes";
    return std::nullopt;
  }
  s = s.substr(1, s.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      why = "a double quote inside a string must be written \\\"";
      return std::nullopt;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // Steps onto the escaped character. Running out here means the last quote of the line was
    // itself preceded by a backslash, as in "abc\".
    if (++i == s.size()) {
      why = "a string ends in a lone backslash";
      return std::nullopt;
    }
    switch (s[i]) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '"':
      case '\\':
        out.push_back(s[i]);
        break;
      // Only the five escapes above are known; octal and hexadecimal ones end here too.
      default:
        why = std::string("unknown escape \\") + s[i];
        return std::nullopt;
    }
  }
  return out;
}

// A state machine over lines: field_ says which string a continuation line extends, and Close
// turns the collected entry into a result. One Reader serves one text, since Read moves the result
// out.
class Reader {
 public:
  PoFile Read(std::string_view text) {
    if (text.size() > kPoMostBytes) {
      file_.problems.push_back("the file is larger than " + std::to_string(kPoMostBytes) +
                               " bytes; only that much is read");
      text = text.substr(0, kPoMostBytes);
    }
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first keyword.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
      ++number;
      ReadLine(Trimmed(line), number);
      if (stopped_) break;
    }
    // The last entry may have no blank line after it, so the end of the text has to close it.
    Close();
    return std::move(file_);
  }

 private:
  void Problem(int line, std::string what) {
    file_.problems.push_back("line " + std::to_string(line) + ": " + std::move(what));
  }

  void ReadLine(std::string_view line, int number) {
    if (line.empty()) {
      Close();
      return;
    }
    if (line.front() == '#') {
      // A comment after a field opens the next entry; its flags belong to that entry.
      if (field_ != Field::kNone) Close();
      // The flag is kept aside because the entry it belongs to does not exist yet; Open moves it
      // over and clears it.
      if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) next_fuzzy_ = true;
      return;
    }
    if (line.front() == '"') {
      if (skipping_) return;
      if (field_ == Field::kNone) {
        Problem(number, "a string that continues no keyword");
        return;
      }
      Append(line, number);
      return;
    }
    const std::size_t space = line.find_first_of(" \t");
    const std::string_view keyword = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trimmed(line.substr(space));
    if (keyword == "msgctxt") {
      Close();
      Open(Field::kContext, number);
      // Creating the string here makes an empty msgctxt differ from a missing one.
      entry_.context.emplace();
    } else if (keyword == "msgid") {
      // A msgid right after a msgctxt joins that entry; after any other field it ends the previous
      // one. With msgctxt "menu", msgid "Quit", msgstr "Ende", the field goes kContext, kId, kStr,
      // and the next msgid stores the entry.
      if (field_ != Field::kContext) Close();
      // Not called when a context is open, because Open would wipe that context and any error
      // already noted for the entry.
      if (field_ == Field::kNone) Open(Field::kId, number);
      field_ = Field::kId;
      entry_.line = number;
      has_id_ = true;
    } else if (keyword == "msgid_plural") {
      if (field_ != Field::kId) return Misplaced(keyword, number);
      field_ = Field::kPlural;
      entry_.plural = true;
    } else if (keyword == "msgstr" || keyword == "msgstr[0]") {
      if (field_ != Field::kId && field_ != Field::kPlural) return Misplaced(keyword, number);
      field_ = Field::kStr;
      has_str_ = true;
    } else if (keyword.starts_with("msgstr[")) {
      if (field_ != Field::kStr) return Misplaced(keyword, number);
      field_ = Field::kPlural;  // further plural forms are read and dropped
    } else {
      // The keyword is cut to 40 bytes so that a long stray line cannot fill the report.
      Problem(number, "unknown keyword \"" + std::string(keyword.substr(0, 40)) + "\"");
      skipping_ = true;
      return;
    }
    // A keyword with nothing behind it passes an empty rest, which Unquoted rejects for lacking
    // its quotes.
    Append(rest, number);
  }

  void Misplaced(std::string_view keyword, int number) {
    // Only the first error of an entry is reported; skipping_ silences the ones that follow from
    // it.
    if (!skipping_) Problem(number, std::string(keyword) + " out of place");
    skipping_ = true;
  }

  void Open(Field field, int number) {
    entry_ = PoEntry{};
    entry_.fuzzy = next_fuzzy_;
    entry_.line = number;
    next_fuzzy_ = false;
    field_ = field;
    skipping_ = false;
    has_id_ = false;
    has_str_ = false;
  }

  void Append(std::string_view quoted, int number) {
    if (skipping_) return;
    std::string why;
    const auto part = Unquoted(quoted, why);
    if (!part) {
      Problem(number, why);
      skipping_ = true;
      return;
    }
    std::string* target = nullptr;
    if (field_ == Field::kContext) target = &*entry_.context;
    if (field_ == Field::kId) target = &entry_.id;
    if (field_ == Field::kStr) target = &entry_.str;
    // The plural text has no target: its quoting was checked above, then it is dropped.
    if (target == nullptr) return;
    // Checked before appending, so a string spread over many lines cannot outgrow the limit; one
    // of exactly that size is accepted.
    if (target->size() + part->size() > kPoMostStringBytes) {
      Problem(number, "a string longer than " + std::to_string(kPoMostStringBytes) + " bytes");
      skipping_ = true;
      return;
    }
    *target += *part;
  }

  void Close() {
    // Nothing is open, so repeated blank lines are harmless. Clearing skipping_ ends the silence
    // after an error that occurred outside any entry.
    if (field_ == Field::kNone && !has_id_) {
      skipping_ = false;
      return;
    }
    // An empty msgstr still counts as present, so an untranslated entry is stored with an empty
    // str. A skipped entry is dropped without a second message, its error having been reported
    // already.
    const bool whole = has_id_ && has_str_ && !skipping_;
    if (whole) {
      if (file_.entries.size() == kPoMostEntries) {
        Problem(entry_.line, "more than " + std::to_string(kPoMostEntries) + " entries; the rest is not read");
        stopped_ = true;
      } else {
        file_.entries.push_back(std::move(entry_));
      }
    } else if (!skipping_) {
      Problem(entry_.line, has_id_ ? "an entry without msgstr" : "an entry without msgid");
    }
    // The entry may have been moved from, so it is replaced by a fresh one before any field is
    // written again.
    entry_ = PoEntry{};
    field_ = Field::kNone;
    skipping_ = false;
    has_id_ = false;
    has_str_ = false;
  }

  PoFile file_;
  PoEntry entry_;
  Field field_ = Field::kNone;
  bool has_id_ = false;
  bool has_str_ = false;
  bool skipping_ = false;  // the entry had an error: it is dropped, not kept half read
  bool next_fuzzy_ = false;
  bool stopped_ = false;
};

}  // namespace

PoFile ParsePo(std::string_view text) { return Reader().Read(text); }

}  // namespace zb
