// The league bulletins: players and boards ranked for the hub's season, only members
// counted, names kept to their columns and escaped on the page.
#include "game/league_bulletins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "support/english_texts.hpp"
#include "support/league_packets.hpp"

namespace zb::test {
namespace {

// Stores one signed packet for a board. The serial equals the season, so a board given two
// packets, as 2:250/3 is with seasons 1 and 7, gets rising serials.
void Put(LeagueTable& table, FtnAddress board, std::int64_t season, std::vector<LeaguePlayer> players) {
  LeaguePacket p;
  p.league = "L";
  p.board = board;
  p.season = season;
  p.serial = season;
  p.players = std::move(players);
  PutSigned(table, p);
}

// Three members with 2:250/1 as the hub. The second name carries markup, so a standing that
// altered or escaped board names too early would show.
LeagueSettings Settings() {
  LeagueSettings settings;
  settings.hub = FtnAddress{2, 250, 1};
  settings.members = {{{2, 250, 1}, {}, "Keskus"}, {{2, 250, 2}, {}, "Kellari <b>"}, {{2, 250, 3}, {}, "Sauna"}};
  return settings;
}

// The hub's own packet sets the season to 2, so packets of seasons 1 and 7 drop out. Sauna then
// has nothing left to count and gets no row among the boards.
TEST(LeagueBulletins, RanksThePlayersAndTheBoardsOfTheHubsSeason) {
  LeagueTable table;
  Put(table, {2, 250, 1}, 2, {{"ANNA", 10, 1, 0}, {"BERTIL", 3, 1, 0}});
  Put(table, {2, 250, 2}, 2, {{"CECILIA", 10, 1, 0}, {"AAPO", 10, 1, 0}});
  Put(table, {2, 250, 3}, 1, {{"VANHA", 99, 1, 0}});     // last season's
  Put(table, {2, 250, 3}, 7, {{"KIIRE", 50, 1, 0}});     // a season the hub has not begun
  Put(table, {2, 250, 9}, 2, {{"VIERAS", 1000, 1, 0}});  // no member
  const LeagueStandings standings = StandingsOf(table, Settings());
  EXPECT_EQ(standings.season, 2);
  std::vector<std::string> players;
  for (const LeagueStanding& p : standings.players) players.push_back(p.name + "@" + p.board);
  // Three players tie at 10 points and come out by name, neither in the order they were put nor
  // grouped by board.
  EXPECT_EQ(players,
            (std::vector<std::string>{"AAPO@Kellari <b>", "ANNA@Keskus", "CECILIA@Kellari <b>", "BERTIL@Keskus"}));
  // A board's points are the sum of its players': 10 + 10 for Kellari, 10 + 3 for Keskus.
  ASSERT_EQ(standings.boards.size(), 2u);
  EXPECT_EQ(standings.boards[0].board, "Kellari <b>");
  EXPECT_EQ(standings.boards[0].points, 20);
  EXPECT_EQ(standings.boards[1].points, 13);
}

// With no packet from the hub, the table's own season decides. StartNextSeason takes it from 1 to
// 2, so the packet of season 5 is left out although it is the highest.
TEST(LeagueBulletins, BeforeTheHubsFirstPacketTheBoardsOwnSeasonIsShown) {
  LeagueTable table;
  table.StartNextSeason();
  Put(table, {2, 250, 2}, 2, {{"AAPO", 1, 1, 0}});
  Put(table, {2, 250, 3}, 5, {{"KIIRE", 1, 1, 0}});
  const LeagueStandings standings = StandingsOf(table, Settings());
  EXPECT_EQ(standings.season, 2);
  ASSERT_EQ(standings.players.size(), 1u);
  EXPECT_EQ(standings.players[0].name, "AAPO");
}

// In both rows the points start after 65 characters: 9 blanks, 30 for the player, a blank, 24 for
// the board and a blank. The long board name is cut to fit, and the 30 bytes of 0x8E (Ä in code
// page 437) fill the name column exactly.
TEST(LeagueBulletins, LinesKeepTheirColumnsAndThePageEscapesNames) {
  LeagueStandings standings;
  standings.season = 3;
  standings.players = {{std::string(30, static_cast<char>(0x8E)), "Kellari <b> with a very long board name", 12},
                       {"<B>&", "Sauna", 7}};
  standings.boards = {{"", "Kellari <b> with a very long board name", 19}};
  const LeagueBulletinTexts texts = LeagueBulletins(standings, "Pohjolan liiga", "2026-12-24 10:15 +02:00");
  const std::string plain = texts.plain;
  EXPECT_EQ(plain.substr(0, plain.find("\r\n")), "Zorbelin 1.04  Pohjolan liiga  kausi 3");
  const std::string first =
      std::string(9, ' ') + std::string(30, static_cast<char>(0x8E)) + " " + "Kellari <b> with a very " + " 12\r\n";
  EXPECT_NE(plain.find(first), std::string::npos) << plain;
  EXPECT_NE(
      plain.find(std::string(9, ' ') + "<B>&" + std::string(26, ' ') + " Sauna" + std::string(19, ' ') + " 7\r\n"),
      std::string::npos);
  EXPECT_NE(plain.find("LIIGAN PARHAAT PURKIT"), std::string::npos);
  // The plain bulletin must hold no escape byte, since its readers may have no ANSI terminal.
  EXPECT_EQ(plain.find('\x1B'), std::string::npos);
  // The ANSI row resets the attributes and then turns green. Names stay raw here, because markup
  // escaping belongs to the HTML page alone.
  EXPECT_NE(texts.ansi.find("\x1B[0m\x1B[32m" + std::string(9, ' ') + "<B>&"), std::string::npos);
  EXPECT_EQ(texts.html.find("<B>&"), std::string::npos);
  EXPECT_NE(texts.html.find("&lt;B&gt;&amp;"), std::string::npos);
  // The page is UTF-8, so the code page bytes of a name must arrive as their glyphs.
  EXPECT_NE(texts.html.find(Utf8Glyphs(std::string(30, static_cast<char>(0x8E)))), std::string::npos);
  EXPECT_NE(texts.html.find("2026-12-24 10:15 +02:00"), std::string::npos);
}

// Without a texts argument the bulletins are Finnish. Passing the English texts changes the
// headings, the line for an empty list and the page's lang attribute together.
TEST(LeagueBulletins, NoPlayersYetAndTheDoorFoldersLanguage) {
  const LeagueBulletinTexts finnish = LeagueBulletins(LeagueStandings{}, "L", "");
  // The source is UTF-8 and the bulletin is in code page 437, so the expected text is converted
  // before the search.
  EXPECT_NE(finnish.plain.find(Cp437("       Sankareita ei ole vielä syntynyt.")), std::string::npos);
  EXPECT_NE(finnish.html.find("<html lang=\"fi\">"), std::string::npos);
  LeagueStandings standings;
  standings.season = 4;
  const LeagueBulletinTexts english = LeagueBulletins(standings, "L", "", EnglishTexts());
  EXPECT_EQ(english.plain.substr(0, english.plain.find("\r\n")), "Zorbelin 1.04  L  season 4");
  for (const char* text : {"    BEST PLAYERS OF THE LEAGUE\r\n", "    BEST BOARDS OF THE LEAGUE\r\n",
                           "       No heroes have been born yet.\r\n"})
    EXPECT_NE(english.plain.find(text), std::string::npos) << text;
  EXPECT_NE(english.html.find("<html lang=\"en\">"), std::string::npos);
}

}  // namespace
}  // namespace zb::test
