// The league bulletins: the league's best players with their boards and the boards ranked
// by their players' points, for the league's season: the one of the hub's newest packet
// (the hub sets the pace, and no member can move every board's bulletin to a season of
// its own), or this board's own before the hub's first packet has come. Drawn like the board's
// own bulletins (the same title line, dotted rules, columns and colours), as ANSI and
// plain CP437 text with CR LF line ends, and as an HTML page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/catalogue.hpp"
#include "register/league_file.hpp"
#include "register/league_table.hpp"

namespace zb {

inline constexpr const char* kLeagueAnsiBulletin = "zorbeln-league.ans";
inline constexpr const char* kLeaguePlainBulletin = "zorbeln-league.asc";
inline constexpr const char* kLeaguePage = "zorbeln-league.html";
inline constexpr int kLeaguePlayersListed = 20;

struct LeagueStanding {
  std::string name;   // CP437, as the packet carries it
  std::string board;  // UTF-8
  std::int64_t points = 0;
};

struct LeagueStandings {
  std::int64_t season = 0;
  std::vector<LeagueStanding> players;  // best first, at most kLeaguePlayersListed
  std::vector<LeagueStanding> boards;   // best first, `name` empty
};

// Only members' packets count; a board with no packet of the season is not ranked. Ties
// go by name, then by board.
LeagueStandings StandingsOf(const LeagueTable& table, const LeagueSettings& settings);

struct LeagueBulletinTexts {
  std::string ansi;
  std::string plain;
  std::string html;
};

// `made` (UTF-8, "2026-12-24 10:15 +02:00") goes under the lists. The texts are the door
// folder's language, as the board's own bulletins are.
LeagueBulletinTexts LeagueBulletins(const LeagueStandings& standings, std::string_view league_name,
                                    std::string_view made, const Catalogue& texts = BuiltInTexts());

}  // namespace zb
