// The board's part in a league, run in the door folder: its identity, its score packets
// put in binkd's outbound, the packets of the other members taken from binkd's secure
// inbound into the league table, and the league bulletins rewritten from that table.
//
// Every packet from the inbound is checked before anything changes: its form and size,
// the league's name, a member's address, that member's signature and a serial above the
// last one held from that board. A refused packet is moved into the inbound's folder
// zorbeln-refused (never deleted) with one line in the visit log naming why, and changes
// nothing. The accepted ones go into the table in one atomic write; the hub then passes
// each on, unchanged, to every other member. League commands run one at a time under
// the lock zorbeln-league.lck.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "register/player_register.hpp"

namespace zb {

inline constexpr const char* kLeagueLockName = "zorbeln-league.lck";
inline constexpr const char* kLeagueSpoolName = "zorbeln-league.out";
inline constexpr const char* kRefusedFolderName = "zorbeln-refused";

// Makes zorbeln.key (mode 0600, never overwritten) and, when there is none, a zorbeln.league
// holding this board as its only member. Returns an error line, or empty with the board's
// public line in `public_line`.
std::string InitLeague(std::string_view address, std::string_view utf8_name, std::string& public_line);

// Signs the board's packet of its best players (those with points, at most 100) and puts
// it in the outbound: for the hub, or at the hub for every other member. `report` gets a
// line per attach. Returns an error line, or empty.
std::string ExportLeague(const PlayerRegister& players, std::time_t now, std::string& report);

struct LeagueImport {
  int accepted = 0;
  int already_held = 0;              // the same packet again: removed, nothing changed
  std::vector<std::string> refused;  // "FILE: WHY", UTF-8, escaped
  std::vector<std::string> relayed;  // at the hub: "ADDRESS SERIAL to ADDRESS"
};

// Reads the inbound as described above. Returns an error line, or empty.
std::string ImportLeague(std::time_t now, LeagueImport& result);

// The next packets carry the next season. Nothing happens, and `in_league` is false, when
// the board has no key file. Returns an error line, or empty.
std::string StartLeagueSeason(bool& in_league, std::int64_t& season);

// Rewrites the league bulletins from the table. Returns an error line, or empty.
std::string WriteLeagueBulletins();

}  // namespace zb
