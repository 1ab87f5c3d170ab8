// The league table: a board's packet replaces its part of the same season only, old
// seasons stay apart (up to the kept number), and the file reads back to the same table.
// Also the outbound attaches binkd reads.
#include "register/league_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "register/binkley_outbound.hpp"
#include "support/league_packets.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

void PutPacket(LeagueTable& table, FtnAddress board, std::int64_t season, std::int64_t serial, std::int32_t points) {
  LeaguePacket p;
  p.league = "L";
  p.board = board;
  p.season = season;
  p.serial = serial;
  p.players = {{"PELAAJA", points, 1, 20261224}};
  PutSigned(table, p);
}

TEST(LeagueTable, SeasonsStayApartAndAPacketReplacesOnlyItsOwnSeason) {
  LeagueTable table;
  const FtnAddress a{2, 250, 1}, b{2, 250, 2};
  PutPacket(table, a, 1, 10, 5);
  PutPacket(table, b, 1, 11, 7);
  PutPacket(table, a, 2, 12, 1);
  PutPacket(table, a, 1, 13, 9);
  EXPECT_EQ(table.LastSerial(a), 13);
  EXPECT_EQ(table.LastSerial(b), 11);
  EXPECT_EQ(table.LastSerial({2, 250, 3}), 0);
  EXPECT_EQ(table.NewestSeasonOf(a), 2);
  EXPECT_EQ(table.NewestSeasonOf(b), 1);
  EXPECT_EQ(table.NewestSeasonOf({2, 250, 3}), 0);
  ASSERT_NE(table.Find(a, 1), nullptr);
  EXPECT_EQ(table.Find(a, 1)->packet.players[0].points, 9);
  EXPECT_EQ(table.Find(a, 2)->packet.players[0].points, 1);
  EXPECT_EQ(table.OfSeason(1).size(), 2u);
  EXPECT_EQ(table.OfSeason(2).size(), 1u);
}

TEST(LeagueTable, KeepsTheNewestSeasonsOfABoard) {
  LeagueTable table;
  const FtnAddress a{2, 250, 1};
  for (std::int64_t season = 1; season <= static_cast<std::int64_t>(kSeasonsKept) + 2; ++season)
    PutPacket(table, a, season, season, 1);
  EXPECT_EQ(table.Find(a, 1), nullptr);
  EXPECT_EQ(table.Find(a, 2), nullptr);
  EXPECT_NE(table.Find(a, 3), nullptr);
  EXPECT_NE(table.Find(a, kSeasonsKept + 2), nullptr);
}

TEST(LeagueTable, FileReadsBackAndACutOrForeignFileIsRefused) {
  LeagueTable table;
  table.StartNextSeason();
  PutPacket(table, {2, 250, 1}, 1, 10, 5);
  PutPacket(table, {2, 250, 2}, 2, 11, 7);
  const std::string text = table.Text();
  std::string why;
  const auto back = ParseLeagueTable(text, why);
  ASSERT_TRUE(back) << why;
  EXPECT_TRUE(*back == table);
  EXPECT_EQ(back->Season(), 2);
  const struct {
    std::string text, why;
  } cases[] = {
      {text.substr(0, text.size() - 10), "packet 2: cut short"}, {"ZORBELIN-LEAGUE-TABLE 2\n", "not a league table"},
      {"ZORBELIN-LEAGUE-TABLE 1\nseason 0\n", "no season line"}, {text + "packet 99999\n", "packet 3: cut short"},
      {text + "packet 3\nabc", "packet 3: line 1: no line end"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseLeagueTable(c.text, why));
    EXPECT_EQ(why.substr(0, c.why.size()), c.why) << why;
  }
}

TEST(BinkleyOutbound, NamesFollowTheOutboundLayout) {
  EXPECT_EQ(NodeFileStem({2, 250, 1}), "00fa0001");
  EXPECT_EQ(NodeFileStem({2, 65535, 4096}), "ffff1000");
  EXPECT_EQ(OutboundFolderFor("/o/outb", 2, {2, 5, 5}), "/o/outb");
  EXPECT_EQ(OutboundFolderFor("/o/outb/", 2, {21, 5, 5}), "/o/outb.015");
  EXPECT_EQ(OutboundFolderFor("/o/outb", 2, {4095, 5, 5}), "/o/outb.fff");
}

TEST(BinkleyOutbound, AttachesAppendToTheFloAndABusyNodeIsLeftAlone) {
  TempFolder folder;
  const std::string outbound = (folder.Path() / "outb").string();
  std::filesystem::create_directory(outbound);
  const FtnAddress hub{2, 250, 1};
  EXPECT_EQ(AttachFile(outbound, 2, hub, "/spool/a.zlp"), "");
  EXPECT_EQ(AttachFile(outbound, 2, hub, "/spool/b.zlp"), "");
  EXPECT_EQ(AttachFile(outbound, 2, {3, 1, 1}, "/spool/c.zlp"), "");
  EXPECT_EQ(ReadFile(outbound + "/00fa0001.flo"), "^/spool/a.zlp\n^/spool/b.zlp\n");
  EXPECT_EQ(ReadFile(outbound + ".003/00010001.flo"), "^/spool/c.zlp\n");
  EXPECT_FALSE(std::filesystem::exists(outbound + "/00fa0001.bsy"));

  WriteFile(outbound + "/00fa0001.bsy", "");
  const std::string busy = AttachFile(outbound, 2, hub, "/spool/d.zlp", std::chrono::milliseconds(200));
  EXPECT_NE(busy.find("2:250/1 is busy"), std::string::npos) << busy;
  EXPECT_TRUE(std::filesystem::exists(outbound + "/00fa0001.bsy"));
  EXPECT_EQ(ReadFile(outbound + "/00fa0001.flo"), "^/spool/a.zlp\n^/spool/b.zlp\n");
  std::filesystem::remove(outbound + "/00fa0001.bsy");

  EXPECT_NE(AttachFile(outbound, 2, hub, "spool/e.zlp"), "");
  EXPECT_NE(AttachFile(outbound, 2, hub, "/spool/e.zlp\n^/etc/passwd"), "");
  EXPECT_EQ(ReadFile(outbound + "/00fa0001.flo"), "^/spool/a.zlp\n^/spool/b.zlp\n");
}

}  // namespace
}  // namespace zb::test
