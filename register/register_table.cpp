// Rows of the register as text, and the CSV read back.
#include "register/register_table.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

#include "platform/cp437.hpp"
#include "register/register_names.hpp"

namespace zb {
namespace {

// Columns of glyphs, for padding names that hold multi-byte UTF-8.
std::string PadGlyphs(const std::string& cp437, std::size_t width) {
  // The padding is counted from the CP437 bytes, one glyph each, and not from `out`, whose UTF-8
  // letters may take two or three bytes: a stored name of 4 bytes in a width of 30 gets 26 spaces.
  // A name as wide as the column or wider gets none and is not cut.
  std::string out = NameAsUtf8(cp437);
  if (cp437.size() < width) out.append(width - cp437.size(), ' ');
  return out;
}

// A spreadsheet opening the export runs a cell that starts with one of these as a formula.
bool StartsAsFormula(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

// A name cell that would start as a formula is written after an apostrophe, which a
// spreadsheet takes for "text". So that an import can take the apostrophe off again, a
// name that already starts with apostrophes before such a character gets one more.
bool TakesAnApostrophe(std::string_view name) {
  // For an empty name, or one of apostrophes alone, the search gives npos; the min turns that into
  // the name's end, so substr yields an empty text instead of throwing. "=x" and "'=x" answer
  // true, "'x" false.
  return StartsAsFormula(name.substr(std::min(name.find_first_not_of('\''), name.size())));
}

// A quote inside the text is doubled, which SplitCsvLine undoes: a"b is written as "a""b".
std::string CsvQuoted(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JsonQuoted(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for control
    // bytes below 0x20; the cast keeps them as they are.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Splits one CSV line into fields; false when a quote is left open or stray.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields) {
  // There is one field from the start, so an empty line has one empty field and a line with four
  // commas outside quotes has five. The assign also drops what an earlier line left in the
  // caller's vector.
  fields.assign(1, "");
  bool quoted = false;
  // Stays true after the closing quote until the next comma, so that "a"b is refused instead of
  // being joined to ab.
  bool was_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote has to be tried before the closing one, or the first half of the pair
      // would end the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == ',') {
      fields.emplace_back();
      was_quoted = false;
    } else if (c == '"' && fields.back().empty() && !was_quoted) {
      quoted = true;
      was_quoted = true;
    } else if (was_quoted) {
      return false;  // text after the closing quote
    } else {
      // A quote that comes after other text in a bare field lands here and is kept as a character.
      fields.back() += c;
    }
  }
  return !quoted;
}

// The text must be a number from its first character to its last: "12x", " 12", "+12" and "" give
// nullopt, and so does a value too large for T, which is refused rather than wrapped. A minus sign
// is read for a signed T, so callers check the lower bound themselves.
template <typename T>
std::optional<T> WholeNumber(std::string_view text) {
  T value{};
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (err != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

PlayerRow RowOf(const PlayerRegister& players, int slot) {
  return PlayerRow{slot, players.Name(slot), players.Score(slot), players.GamesLeft(slot), players.DayStamp(slot)};
}

std::vector<PlayerRow> PlayersBySlot(const PlayerRegister& players) {
  std::vector<PlayerRow> rows;
  for (int slot = 1; slot <= kRecordCount; ++slot) {
    if (players.DayStamp(slot) != 0) rows.push_back(RowOf(players, slot));
  }
  return rows;
}

std::vector<PlayerRow> PlayersByScore(const PlayerRegister& players) {
  std::vector<PlayerRow> rows = PlayersBySlot(players);
  std::stable_sort(rows.begin(), rows.end(), [](const PlayerRow& a, const PlayerRow& b) {
    // PlayersBySlot gives each slot once, so no two rows compare equal and the order is fully
    // settled: with 500 points in both slot 3 and slot 7, slot 7 comes first.
    return a.score != b.score ? a.score > b.score : a.slot > b.slot;
  });
  return rows;
}

std::string DayText(std::int32_t stamp, const DayStampCalendar& calendar) {
  // Stamp 1 is the newcomer's mark and is caught before the calendar is asked, so it is never
  // shown as a date.
  if (stamp == 1) return "new";
  if (const auto date = calendar.DateOf(stamp)) return IsoDate(*date);
  return std::to_string(stamp);
}

std::optional<std::int32_t> StampOfDayText(std::string_view text, std::string& why) {
  if (text == "new") return 1;
  // Ten characters with hyphens in these two places are taken for a date and nothing else:
  // "2026-02-30" ends here with its own message and is not tried as a stamp.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const auto y = WholeNumber<int>(text.substr(0, 4));
    const auto m = WholeNumber<int>(text.substr(5, 2));
    const auto d = WholeNumber<int>(text.substr(8, 2));
    if (y && m && d && IsValidDate(CivilDate{*y, *m, *d})) return DayStampOf(*y, *m, *d);
    why = std::string("\"").append(text).append("\" is not a date");
    return std::nullopt;
  }
  // A bare 0 is refused because PlayersBySlot takes a slot with that stamp for an empty one, so
  // the imported player would not be listed. A bare 1 is refused too, as DayText writes it "new".
  if (const auto stamp = WholeNumber<std::int32_t>(text); stamp && *stamp >= 2 && *stamp <= 65537) return *stamp;
  why = "the day \"" + std::string(text) + "\" is neither a date (YYYY-MM-DD), \"new\" nor a stamp of 2 to 65537";
  return std::nullopt;
}

std::string ListHeading() { return "slot  name                             score  games  last day\n"; }

std::string ListLine(const PlayerRow& row, const DayStampCalendar& calendar) {
  char numbers[64];
  // The buffer serves twice: the slot is copied into `line` before the score and games overwrite
  // it. The score ends in column 44, which is 4 for the slot, 2 spaces, 30 for the name, 1 space
  // and 7 digits.
  std::snprintf(numbers, sizeof numbers, "%4d  ", row.slot);
  std::string line = numbers + PadGlyphs(row.name, kNameWidth);
  std::snprintf(numbers, sizeof numbers, " %7d  %5d  ", row.score, row.games);
  return line + numbers + DayText(row.stamp, calendar) + "\n";
}

std::string CsvOf(const std::vector<PlayerRow>& rows, const DayStampCalendar& calendar) {
  std::string out = std::string(kCsvHeader) + "\r\n";
  for (const PlayerRow& row : rows) {
    const std::string name = NameAsUtf8(row.name);
    // Only the name is quoted, since the numbers and day texts hold no comma or quote.
    out += std::to_string(row.slot) + "," + CsvQuoted(TakesAnApostrophe(name) ? "'" + name : name) + "," +
           std::to_string(row.score) + "," + std::to_string(row.games) + "," + DayText(row.stamp, calendar) + "\r\n";
  }
  return out;
}

std::string JsonOf(const std::vector<PlayerRow>& rows, const DayStampCalendar& calendar) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PlayerRow& row = rows[i];
    // The separator goes before each object except the first, so the last one has no comma after
    // it.
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"slot\": " + std::to_string(row.slot) + ", \"name\": " + JsonQuoted(NameAsUtf8(row.name)) +
           ", \"score\": " + std::to_string(row.score) + ", \"games\": " + std::to_string(row.games) +
           ", \"day\": " + JsonQuoted(DayText(row.stamp, calendar)) + ", \"day_stamp\": " + std::to_string(row.stamp) +
           "}";
  }
  return out + (rows.empty() ? "]\n" : "\n]\n");
}

// Goes through the lines once and leaves at the first bad one by way of `fail`, which drops the
// rows gathered so far; the caller gets every row or an error, never a part.
CsvRead ReadPlayersCsv(std::string_view text) {
  CsvRead result;
  std::set<int> slots;
  std::map<std::string, int> names;  // stored name -> line
  auto fail = [&](std::size_t line, const std::string& why, const std::string& column = {}) {
    result.rows.clear();
    result.error = "line " + std::to_string(line) + (column.empty() ? "" : ", column " + column) + ": " + why;
    return result;
  };
  // A refused field is named by its column: "line 4, column 5 (day): ...".
  auto fail_at = [&](std::size_t line, int column, const std::string& why) {
    // The names stand in the order of kCsvHeader, and `column` counts from 1.
    static constexpr const char* kColumns[] = {"slot", "name", "score", "games", "day"};
    return fail(line, why, std::to_string(column) + " (" + kColumns[column - 1] + ")");
  };
  std::size_t number = 0;
  std::size_t pos = 0;
  // Spreadsheets save UTF-8 with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) pos = 3;
  std::vector<std::string> fields;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Without a final line end, `pos` lands one past the size and the loop stops; with one, no
    // extra empty line is read.
    pos = end + 1;
    // Blank lines count too, so the number in a message is the one an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1) {
      if (line != kCsvHeader) return fail(number, "the heading must be \"" + std::string(kCsvHeader) + "\"");
      continue;
    }
    if (line.empty()) continue;
    if (!SplitCsvLine(line, fields)) return fail(number, "a quote is not closed, or text follows it");
    if (fields.size() != 5) return fail(number, std::to_string(fields.size()) + " fields, 5 wanted");
    const auto slot = WholeNumber<int>(fields[0]);
    if (!slot || *slot < 1 || *slot > kRecordCount) return fail_at(number, 1, "the slot must be 1 to 1600");
    if (!slots.insert(*slot).second) return fail_at(number, 1, "slot " + fields[0] + " is given twice");
    std::string why;
    // Undoes what CsvOf added, one apostrophe at most: "'=x" becomes "=x", "''=x" becomes "'=x",
    // and "'x", which was written as it is, stays.
    if (fields[1].starts_with('\'') && TakesAnApostrophe(fields[1])) fields[1].erase(0, 1);
    const auto name = StoredNameFromUtf8(fields[1], why);
    if (!name) return fail_at(number, 2, why);
    // The stored form is compared, after upper-casing and trimming, so "anna" and "ANNA " count as
    // the same name.
    if (const auto [seen, added] = names.emplace(*name, number); !added)
      return fail_at(number, 2, "the name \"" + fields[1] + "\" is on line " + std::to_string(seen->second) + " too");
    const auto score = WholeNumber<std::int32_t>(fields[2]);
    if (!score || *score < 0) return fail_at(number, 3, "the score must be a whole number of 0 or more");
    const auto games = WholeNumber<int>(fields[3]);
    // The range is checked while the value is still an int; cast to eight bits first, 256 would
    // pass as 0.
    if (!games || *games < 0 || *games > 255) return fail_at(number, 4, "games left must be 0 to 255");
    const auto stamp = StampOfDayText(fields[4], why);
    if (!stamp) return fail_at(number, 5, why);
    result.rows.push_back(PlayerRow{*slot, *name, *score, static_cast<std::uint8_t>(*games), *stamp});
  }
  // Reached by an empty text or a lone byte-order mark. A file with just the heading is no error
  // and gives no rows.
  if (number == 0) return fail(1, "the file is empty");
  return result;
}

// Slots without a row end up empty, because everything is cleared first. The rows' slots are not
// checked here; ReadPlayersCsv has made them unique and in range. A failed read has no rows
// either, so a caller must look at `error` before this, or the register is emptied.
void ReplacePlayers(PlayerRegister& players, const std::vector<PlayerRow>& rows) {
  players.Clear();
  for (const PlayerRow& row : rows) {
    players.SetName(row.slot, row.name);
    players.SetDayStamp(row.slot, row.stamp);
    players.SetScore(row.slot, row.score);
    players.SetGamesLeft(row.slot, row.games);
  }
}

}  // namespace zb
