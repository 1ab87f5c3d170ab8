// Building a catalogue from a PO file, and filling its texts in.
#include "door/catalogue.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "door/po_reader.hpp"
#include "platform/cp437.hpp"

namespace zb {
namespace {

// Holds the door's texts in UTF-8 and hands them out as CP437 with their placeholders filled. A
// catalogue starts with the built-in texts; FromPo replaces those whose translation passes
// TranslationProblems and reports the rest, so a faulty file still leaves a usable text
// everywhere. SetLetters derives the upper-case and letter tables from two of those texts and must
// run again whenever they change. Say, Pieces and Key convert at each call, while Upper reads only
// the derived table.
constexpr std::string_view kFillers = "ds";

int CodePoints(std::string_view utf8) {
  int count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Fills placeholders in CP437 text; %% becomes %.
std::string Filled(std::string_view cp437, std::initializer_list<std::string_view> args) {
  std::string out;
  // Arguments are used strictly in order, whatever letter follows the '%'. A placeholder with no
  // argument left vanishes and surplus arguments are ignored. "%d%% of %s" with "5" and "all"
  // gives "5% of all".
  auto arg = args.begin();
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    // A '%' at the very end has no letter after it and is kept as a plain character.
    if (cp437[i] != '%' || i + 1 == cp437.size()) {
      out.push_back(cp437[i]);
      continue;
    }
    const char kind = cp437[++i];
    if (kind == '%') {
      out.push_back('%');
    } else if (arg != args.end()) {
      // The argument is copied in without being scanned, so a '%' inside a player's text stays as
      // it is. It must already be CP437.
      out += *arg++;
    }
  }
  return out;
}

// The charset the header's Content-Type names, or empty.
std::string HeaderCharset(std::string_view header) {
  constexpr std::string_view kKey = "charset=";
  const std::size_t at = header.find(kKey);
  if (at == std::string_view::npos) return {};
  std::string_view rest = header.substr(at + kKey.size());
  rest = rest.substr(0, rest.find_first_of(" ;\r\n"));
  return std::string(rest);
}

// Case, '-' and '_' are ignored, so "UTF-8", "utf_8" and "Utf8" all pass.
bool IsUtf8Name(std::string_view name) {
  std::string lower;
  for (const char c : name) {
    if (c != '-' && c != '_') lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return lower == "utf8";
}

// Gives the letters as CP437, one byte each, so that positions and sizes of two sets can be
// compared directly. Refuses a repeated letter, a space, a control character or anything the code
// page lacks.
std::optional<std::string> CheckedLetters(std::string_view utf8) {
  const auto bytes = Cp437OfEvery(utf8);
  if (!bytes) return std::nullopt;
  std::array<bool, 256> seen{};
  for (const char c : *bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b <= 0x20 || b == 0x7F || seen[b]) return std::nullopt;
    seen[b] = true;
  }
  return bytes;
}

}  // namespace

// Lists the placeholder kinds in order, with '?' for an unknown or cut-off one: "%d of %s, 5%%"
// gives "ds". Order matters because Filled goes by position, so a translation that swaps %d and %s
// is refused.
std::string Placeholders(std::string_view text) {
  std::string kinds;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 == text.size()) {
      kinds.push_back('?');
      break;
    }
    const char kind = text[++i];
    if (kind == '%') continue;
    kinds.push_back(kFillers.find(kind) == std::string_view::npos ? '?' : kind);
  }
  return kinds;
}

// Counts the width on screen with each placeholder taken as `arg_width` wide. "%d mk" at width 6
// is 5 - 2 + 6 = 9, and "50%%" is 4 - 2 + 1 = 3.
int ShownLength(std::string_view utf8, int arg_width) {
  int length = CodePoints(utf8);
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    if (utf8[i] != '%') continue;
    length -= 2;
    if (utf8[++i] == '%') {
      length += 1;
    } else {
      length += arg_width;
    }
  }
  return length;
}

// Collects every problem instead of stopping at the first, so a translator sees them all in one
// run. An empty result means the text may be used.
std::vector<std::string> TranslationProblems(const TextEntry& entry, std::string_view msgstr) {
  std::vector<std::string> problems;
  std::size_t stop = 0;
  if (!Cp437OfEvery(msgstr, &stop)) {
    // Decoding again at the place where the conversion stopped tells the two causes apart: a
    // character that decodes is merely absent from the code page, otherwise the bytes are not
    // UTF-8.
    std::size_t pos = stop;
    const auto cp = DecodeUtf8(msgstr, pos);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", cp ? static_cast<unsigned>(*cp) : 0xFFFDu);
    problems.push_back(cp ? std::string("a character code page 437 lacks (") + code + ")" : "text that is not UTF-8");
  }
  if (HasControlBytes(msgstr)) problems.push_back("a control character (a line break or tab) in the text");
  const std::string want = Placeholders(entry.id);
  const std::string got = Placeholders(msgstr);
  if (want != got) {
    const auto describe = [](const std::string& kinds) {
      if (kinds.empty()) return std::string("none");
      std::string out = std::to_string(kinds.size()) + " (";
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) out += ' ';
        if (kinds[i] == '?') {
          out += "unknown";
        } else {
          out += '%';
          out += kinds[i];
        }
      }
      return out + ")";
    };
    problems.push_back("placeholders " + describe(got) + " where the msgid has " + describe(want));
  }
  const int length = ShownLength(msgstr, entry.arg_width);
  switch (entry.kind) {
    case TextKind::kKey:
      if (CodePoints(msgstr) != 1) problems.push_back("a key must be one letter");
      break;
    case TextKind::kLetters:
      if (!CheckedLetters(msgstr)) problems.push_back("letters must be distinct, with no space or control character");
      break;
    case TextKind::kLine:
    case TextKind::kField:
      break;
  }
  // Applies to keys and letter sets as well as to lines and fields. The length rests on
  // `arg_width`, so a longer argument can still overrun the room.
  if (length > entry.room) {
    problems.push_back("too long for its place: " + std::to_string(length) + " characters, room " +
                       std::to_string(entry.room));
  }
  return problems;
}

// Built on the first call and kept until the program ends, so the reference may be held.
const Catalogue& BuiltInTexts() {
  static const Catalogue texts;
  return texts;
}

// An entry's id is both the msgid looked up in a PO file and the built-in text. SetLetters reads
// the stored texts, so it has to come after the loop.
Catalogue::Catalogue() {
  for (const TextEntry& entry : TextEntries()) utf8_[static_cast<std::size_t>(entry.text)] = entry.id;
  SetLetters();
}

void Catalogue::SetLetters() {
  // Every byte first maps to itself, which also wipes the pairs of an earlier call; FromPo relies
  // on this when it replaces the constructor's letters.
  for (int b = 0; b < 256; ++b) upper_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  letter_.fill(false);
  const std::string capitals = Cp437(Utf8(Text::kLetters));
  const std::string small = Cp437(Utf8(Text::kLowerLetters));
  for (std::size_t i = 0; i < capitals.size(); ++i) {
    const auto capital = static_cast<std::uint8_t>(capitals[i]);
    // Only capitals are marked, so a small letter must go through Upper before it is looked up
    // here. With Ä (8E) and ä (84) at the same position, upper_[84] becomes 8E and letter_[8E]
    // true.
    letter_[capital] = true;
    if (i < small.size()) upper_[static_cast<std::uint8_t>(small[i])] = capital;
  }
}

Catalogue Catalogue::FromPo(std::string_view po, std::vector<CatalogueProblem>& problems) {
  const PoFile file = ParsePo(po);
  for (const std::string& problem : file.problems) problems.push_back({{}, {}, problem, false});

  // The pointers lead into file.entries, which must not change while the map is in use. A missing
  // context and an empty one share a key.
  std::map<std::pair<std::string, std::string>, const PoEntry*> by_key;
  for (const PoEntry& entry : file.entries) {
    // An empty msgid with a context is an ordinary entry, not the header.
    if (entry.id.empty() && !entry.context) {  // the header
      const std::string charset = HeaderCharset(entry.str);
      if (!charset.empty() && !IsUtf8Name(charset)) {
        problems.push_back({{},
                            {},
                            "the header names the charset " + charset.substr(0, 40) +
                                "; the door reads the file as UTF-8 (save it as UTF-8)",
                            false});
      }
      continue;
    }
    // When a key is repeated, the later entry replaces the earlier.
    by_key[{entry.context.value_or(""), entry.id}] = &entry;
  }

  Catalogue catalogue;
  catalogue.built_in_ = false;
  std::map<std::pair<std::string, std::string>, bool> used;
  for (const TextEntry& entry : TextEntries()) {
    const std::string context = entry.context == nullptr ? "" : entry.context;
    const auto found = by_key.find({context, entry.id});
    // The final true marks a problem with one of the door's own texts; problems of the file at
    // large and of foreign entries carry false.
    const auto problem = [&](std::string what) { problems.push_back({entry.id, context, std::move(what), true}); };
    if (found == by_key.end()) {
      problem("no entry in the catalogue");
      continue;
    }
    // Marked before the checks, so that an entry refused below is not also reported as foreign to
    // the door.
    used[found->first] = true;
    const PoEntry& po_entry = *found->second;
    if (po_entry.plural) {
      problem("a plural entry (msgid_plural); this door uses one entry per form");
      continue;
    }
    if (po_entry.str.empty()) {
      problem("msgstr is empty");
      continue;
    }
    if (po_entry.fuzzy) {
      problem("marked fuzzy");
      continue;
    }
    const std::vector<std::string> wrong = TranslationProblems(entry, po_entry.str);
    for (const std::string& what : wrong) problem(what);
    // One problem is enough to keep the built-in text set by the constructor.
    if (wrong.empty()) catalogue.utf8_[static_cast<std::size_t>(entry.text)] = po_entry.str;
  }
  for (const auto& [key, entry] : by_key) {
    if (!used.contains(key)) problems.push_back({key.second, key.first, "not a text of this door", false});
  }

  // The small letters must pair with the capitals, or neither set is taken.
  const auto capitals = CheckedLetters(catalogue.Utf8(Text::kLetters));
  // Checked on the final texts, since one set may have been translated while the other fell back.
  // With 29 capitals and 26 small letters both return to the built-in sets. Only the counts are
  // compared; the order within each set is up to the translator.
  const auto small = CheckedLetters(catalogue.Utf8(Text::kLowerLetters));
  if (!capitals || !small || capitals->size() != small->size()) {
    problems.push_back({EntryOf(Text::kLowerLetters).id, EntryOf(Text::kLowerLetters).context,
                        "the small letters do not pair with the capitals one to one", true});
    catalogue.utf8_[static_cast<std::size_t>(Text::kLetters)] = EntryOf(Text::kLetters).id;
    catalogue.utf8_[static_cast<std::size_t>(Text::kLowerLetters)] = EntryOf(Text::kLowerLetters).id;
  }
  // Has to follow the fallback above, or the tables would be built from sets that do not pair.
  catalogue.SetLetters();
  return catalogue;
}

std::string Catalogue::Say(Text text, std::initializer_list<std::string_view> args) const {
  std::string out = Filled(Cp437(Utf8(text)), args);
  const TextEntry& entry = EntryOf(text);
  // Pads a field with spaces to its room but never cuts it. This works on the CP437 bytes, where
  // one byte is one column.
  if (entry.kind == TextKind::kField && out.size() < static_cast<std::size_t>(entry.room)) {
    out.resize(static_cast<std::size_t>(entry.room), ' ');
  }
  return out;
}

// Splits the text at its placeholders so a caller can put its own output between: n placeholders
// give n + 1 pieces, some perhaps empty. "%d/%s" gives "", "/" and "".
std::vector<std::string> Catalogue::Pieces(Text text) const {
  const std::string cp437 = Cp437(Utf8(text));
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    if (cp437[i] == '%' && i + 1 < cp437.size()) {
      if (cp437[++i] == '%') {
        pieces.back().push_back('%');
      } else {
        pieces.emplace_back();
      }
      continue;
    }
    pieces.back().push_back(cp437[i]);
  }
  return pieces;
}

std::string Catalogue::Upper(std::string_view cp437) const {
  std::string out(cp437);
  // The cast comes first because a char such as 84 may be negative, and it selects the overload
  // for a single byte.
  for (char& c : out) c = static_cast<char>(Upper(static_cast<std::uint8_t>(c)));
  return out;
}

// The key comes back in upper case, so a typed key must pass through Upper before the two are
// compared. 0 means the text is empty.
std::uint8_t Catalogue::Key(Text text) const {
  const std::string key = Cp437(Utf8(text));
  return key.empty() ? 0 : Upper(static_cast<std::uint8_t>(key[0]));
}

}  // namespace zb
