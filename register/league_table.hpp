// The league table: the signed packets a board holds, the latest of each member for each
// season, kept as the members signed them, so that the hub can pass them on unchanged and
// every entry can be checked again. The file zorbeln-league.tbl in the door folder:
//
//   ZORBELIN-LEAGUE-TABLE 1
//   season N             this board's season, which its next packet carries
//   packet SIZE          then SIZE bytes: one packet as it arrived, for each entry
//
// The file is written whole through a temporary file and a rename, so a reader sees the
// old table or the new one; at most kSeasonsKept seasons of each board are kept.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "register/league_packet.hpp"

namespace zb {

inline constexpr const char* kLeagueTableFileName = "zorbeln-league.tbl";
inline constexpr std::size_t kSeasonsKept = 10;
inline constexpr std::size_t kMostTableBoards = 1000;
// Room for the kept seasons of as many boards as a league file may name, so that a table
// this program wrote always reads back.
inline constexpr std::size_t kMostLeagueTableBytes = kMostTableBoards * kSeasonsKept * (kMostPacketBytes + 32) + 4096;

struct LeagueEntry {
  std::string bytes;  // the packet as signed
  LeaguePacket packet;
};

class LeagueTable {
 public:
  std::int64_t Season() const { return season_; }
  void StartNextSeason() { ++season_; }

  // The highest serial held from `board`, 0 when none.
  std::int64_t LastSerial(const FtnAddress& board) const;

  // The entry of `board` for `season`, or null.
  const LeagueEntry* Find(const FtnAddress& board, std::int64_t season) const;

  // Puts the packet in the place of that board's packet of the same season; drops the
  // board's oldest seasons beyond kSeasonsKept.
  void Put(std::string bytes, LeaguePacket packet);

  // The highest season of `board`'s entries, 0 when it has none.
  std::int64_t NewestSeasonOf(const FtnAddress& board) const;

  // The entries of one season, by board.
  std::vector<const LeagueEntry*> OfSeason(std::int64_t season) const;

  // The file's bytes.
  std::string Text() const;

  bool operator==(const LeagueTable& other) const;

 private:
  friend std::optional<LeagueTable> ParseLeagueTable(std::string_view text, std::string& why);

  std::int64_t season_ = 1;
  std::map<std::pair<FtnAddress, std::int64_t>, LeagueEntry> entries_;
};

// The table in `text`, or nullopt with the reason in `why`. Each packet's form is checked
// again; its signature was checked when it came in.
std::optional<LeagueTable> ParseLeagueTable(std::string_view text, std::string& why);

}  // namespace zb
