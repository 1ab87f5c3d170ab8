// The league table file: a short head and the packets it holds, one after the other.
#include "register/league_table.hpp"

#include <charconv>

namespace zb {
namespace {

// Turns the league table into the bytes of its file and back, and answers lookups on the table in
// memory. Entries sit in one map ordered by board and then by season, so a walk over one board
// starts at the key {board, 0} and stops at the first key of another board. Parsing hands each
// packet to Put, so a table read back obeys the same limit on seasons as one filled in memory.
constexpr std::string_view kMagic = "ZORBELIN-LEAGUE-TABLE 1\n";

// The line at `at` without its LF, `at` moved past it; nullopt when no LF ends it.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t& at) {
  // At most 64 bytes may stand before the LF; on nullopt `at` stays where it was.
  const std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos || end - at > 64) return std::nullopt;
  const std::string_view line = text.substr(at, end - at);
  at = end + 1;
  return line;
}

// Takes exactly the key, one space and a decimal number from 1 to `most`: "season 7" gives 7,
// while "season  7", "season 7x" and "season 0" give nullopt.
std::optional<std::int64_t> NumberAfter(std::string_view line, std::string_view key, std::int64_t most) {
  if (!line.starts_with(key) || line.size() == key.size() || line[key.size()] != ' ') return std::nullopt;
  const std::string_view digits = line.substr(key.size() + 1);
  std::int64_t value = 0;
  const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || err != std::errc() || end != digits.data() + digits.size() || value < 1 || value > most)
    return std::nullopt;
  return value;
}

}  // namespace

// Looks at all the board's seasons, since the map's order says nothing about serials.
std::int64_t LeagueTable::LastSerial(const FtnAddress& board) const {
  std::int64_t last = 0;
  for (auto it = entries_.lower_bound({board, 0}); it != entries_.end() && it->first.first == board; ++it)
    last = std::max(last, it->second.packet.serial);
  return last;
}

// The pointer leads into the map: a later Put for the same key overwrites what it shows, and
// erasing the entry leaves it dangling.
const LeagueEntry* LeagueTable::Find(const FtnAddress& board, std::int64_t season) const {
  const auto it = entries_.find({board, season});
  return it == entries_.end() ? nullptr : &it->second;
}

void LeagueTable::Put(std::string bytes, LeaguePacket packet) {
  // Copied out before the move below: the right side of that assignment runs first, so the key
  // would otherwise be read from a moved-from packet.
  const FtnAddress board = packet.board;
  const std::int64_t season = packet.season;
  entries_[{board, season}] = LeagueEntry{std::move(bytes), std::move(packet)};
  // With 11 seasons held, 11 > 10 erases the oldest and 10 > 10 stops. A packet older than the ten
  // already there is itself erased, so Find can return null right after Put.
  std::size_t seasons = 0;
  for (auto it = entries_.lower_bound({board, 0}); it != entries_.end() && it->first.first == board; ++it) ++seasons;
  // The map orders a board's seasons oldest first.
  while (seasons-- > kSeasonsKept) entries_.erase(entries_.lower_bound({board, 0}));
}

std::int64_t LeagueTable::NewestSeasonOf(const FtnAddress& board) const {
  std::int64_t newest = 0;
  for (auto it = entries_.lower_bound({board, 0}); it != entries_.end() && it->first.first == board; ++it)
    newest = it->first.second;
  // Seasons ascend within a board, so the last key passed is the highest.
  return newest;
}

std::vector<const LeagueEntry*> LeagueTable::OfSeason(std::int64_t season) const {
  std::vector<const LeagueEntry*> found;
  for (const auto& [key, entry] : entries_)
    if (key.second == season) found.push_back(&entry);
  return found;
}

std::string LeagueTable::Text() const {
  std::string text(kMagic);
  text += "season " + std::to_string(season_) + "\n";
  // No LF is added after a packet; the next "packet" line starts right behind its last byte, and
  // only SIZE tells the reader where that is.
  for (const auto& [key, entry] : entries_) {
    text += "packet " + std::to_string(entry.bytes.size()) + "\n";
    text += entry.bytes;
  }
  return text;
}

bool LeagueTable::operator==(const LeagueTable& other) const {
  if (season_ != other.season_ || entries_.size() != other.entries_.size()) return false;
  // The sizes are equal by now, so `b` needs no end test of its own.
  for (auto a = entries_.begin(), b = other.entries_.begin(); a != entries_.end(); ++a, ++b)
    if (a->first != b->first || a->second.bytes != b->second.bytes) return false;
  return true;
}

std::optional<LeagueTable> ParseLeagueTable(std::string_view text, std::string& why) {
  if (text.size() > kMostLeagueTableBytes) {
    why = "larger than " + std::to_string(kMostLeagueTableBytes) + " bytes";
    return std::nullopt;
  }
  if (!text.starts_with(kMagic)) {
    why = "not a league table";
    return std::nullopt;
  }
  std::size_t at = kMagic.size();
  LeagueTable table;
  const auto season_line = NextLine(text, at);
  const auto season = season_line ? NumberAfter(*season_line, "season", 999999) : std::nullopt;
  if (!season) {
    why = "no season line";
    return std::nullopt;
  }
  table.season_ = *season;
  int number = 0;
  // A text that ends after the season line is a valid table without entries.
  while (at < text.size()) {
    ++number;
    const auto head = NextLine(text, at);
    const auto size = head ? NumberAfter(*head, "packet", static_cast<std::int64_t>(kMostPacketBytes)) : std::nullopt;
    // `at` never passes the end of the text, so the subtraction cannot wrap; a SIZE of 300 with
    // 299 bytes left is refused.
    if (!size || text.size() - at < static_cast<std::size_t>(*size)) {
      why = "packet " + std::to_string(number) + ": cut short or no packet line";
      return std::nullopt;
    }
    const std::string_view bytes = text.substr(at, static_cast<std::size_t>(*size));
    at += static_cast<std::size_t>(*size);
    std::string wrong;
    auto parsed = ParsePacket(bytes, wrong);
    if (!parsed) {
      why = "packet " + std::to_string(number) + ": " + wrong;
      return std::nullopt;
    }
    // A second packet for the same board and season replaces the first without an error.
    table.Put(std::string(bytes), std::move(parsed->packet));
  }
  return table;
}

}  // namespace zb
