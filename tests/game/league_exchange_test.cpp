// The board's league commands in a door folder: the key made once and kept to its owner,
// packets exported to the outbound, and the inbound read so that only a member's own,
// newer, well-formed packet changes the table; every other file is moved aside, logged,
// and changes nothing.
#include "game/league_exchange.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/league_bulletins.hpp"
#include "register/binkley_outbound.hpp"
#include "register/league_file.hpp"
#include "register/league_table.hpp"
#include "support/faulty_files.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

namespace fs = std::filesystem;

// A board that exists as a key pair and a name, with no folder of its own. Tests use it to sign
// packets as another member, or as a stranger.
struct Board {
  LeagueKey key;
  explicit Board(FtnAddress address, std::string name) {
    key.address = address;
    key.name = std::move(name);
    // The public half is dropped because Member() gets it from the secret through Public().
    PublicKey unused{};
    MakeKeyPair(unused, key.secret);
  }
  LeagueMember Member() const { return {key.address, key.Public(), key.name}; }
};

constexpr FtnAddress kHere{2, 250, 2};
constexpr FtnAddress kHub{2, 250, 1};
constexpr FtnAddress kOther{2, 250, 3};

// This folder is board 2:250/2 "Kellari"; the hub and a third board exist as keys only.
class LeagueFolder : public ::testing::Test {
 protected:
  // The order matters: InitLeague makes this board's key and returns its public line, and
  // WriteLeagueFile needs that line for the member entry. The log is pointed into the temporary
  // folder so that the refusals can be read back.
  void SetUp() override {
    fs::create_directory("outb");
    fs::create_directory("inb");
    ::setenv("ZORBELIN_LOG", (folder_.Path() / "zorbeln.log").c_str(), 1);
    std::string public_line;
    ASSERT_EQ(InitLeague("2:250/2", "Kellari", public_line), "");
    std::string why;
    here_public_ = *ParsePublicLine(public_line, why);
    WriteLeagueFile(kHub);
  }
  void TearDown() override { ::unsetenv("ZORBELIN_LOG"); }

  void WriteLeagueFile(FtnAddress hub) {
    WriteFile(kLeagueFileName, "league Testiliiga\nhub " + FtnAddressText(hub) + "\nmember " +
                                   PublicLine(hub_.Member()) + "\nmember " + PublicLine(here_public_) + "\nmember " +
                                   PublicLine(other_.Member()) + "\noutbound " + (folder_.Path() / "outb").string() +
                                   "\ninbound " + (folder_.Path() / "inb").string() + "\n");
  }

  // A well-formed packet of season 1 with one player of 30 points. It is unsigned, so a test can
  // change its fields first and still get a valid signature from Signed.
  static LeaguePacket PacketOf(FtnAddress board, std::int64_t serial, std::string player = "TOINEN PELAAJA") {
    LeaguePacket p;
    p.league = "Testiliiga";
    p.board = board;
    p.season = 1;
    p.serial = serial;
    p.made = serial;
    p.players = {{std::move(player), 30, 2, 20261224}};
    return p;
  }

  // The signer is given apart from the packet's board, so a test can sign for one board with the
  // key of another.
  static std::string Signed(const LeaguePacket& p, const Board& by) {
    std::string why;
    return MakePacket(p, by.key.secret, why);
  }

  static void Deliver(const std::string& name, const std::string& bytes) { WriteFile("inb/" + name, bytes); }

  // For imports that must succeed. Refused files do not make an import fail: the reason stays
  // empty and they are counted in the result. Tests of a failing import call ImportLeague
  // directly.
  LeagueImport Import() {
    LeagueImport result;
    EXPECT_EQ(ImportLeague(1766570000, result), "");
    return result;
  }

  TempFolder folder_;
  Board hub_{kHub, "Keskus"};
  Board other_{kOther, "Toinen BBS"};
  // Comes from the line InitLeague gave out, so it holds what the other boards would be told about
  // this one.
  LeagueMember here_public_;
};

// A second InitLeague must fail and leave the key file byte for byte as it was: a new key would
// not match the public line the other members already hold.
TEST_F(LeagueFolder, TheKeyIsTheOwnersAloneAndMadeOnce) {
  struct stat st {};
  ASSERT_EQ(::stat(kLeagueKeyFileName, &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string why;
  const auto key = ParseKeyFile(ReadFile(kLeagueKeyFileName), why);
  ASSERT_TRUE(key) << why;
  EXPECT_EQ(key->Public(), here_public_.key);
  const std::string before = ReadFile(kLeagueKeyFileName);
  std::string public_line;
  EXPECT_NE(InitLeague("2:250/2", "Kellari", public_line).find("exists"), std::string::npos);
  EXPECT_EQ(ReadFile(kLeagueKeyFileName), before);
  // A key others may read is not used.
  ::chmod(kLeagueKeyFileName, 0640);
  LeagueImport result;
  // Mode 0640 adds just the group's read bit, and that is enough for the key to be turned down.
  EXPECT_NE(ImportLeague(0, result).find("chmod 600"), std::string::npos);
}

// Export and import give the same reason for a bad league file, and both stop before they write:
// at the end there is no table and the outbound is empty.
TEST_F(LeagueFolder, ALeagueFileWithoutThisBoardOrWithABadLineIsNotUsed) {
  const std::string good = ReadFile(kLeagueFileName);
  std::string without = good;
  const std::string own = "member " + PublicLine(here_public_) + "\n";
  without.erase(without.find(own), own.size());
  const struct {
    std::string text, why;
  } cases[] = {
      {without, "zorbeln.league: no member line for this board (2:250/2) with the public key of zorbeln.key"},
      {good + "inbound /tmp\n", "zorbeln.league line 8: a second inbound line"},
  };
  // An empty register will do, since the export stops at the league file.
  PlayerRegister players;
  players.Clear();
  for (const auto& c : cases) {
    WriteFile(kLeagueFileName, c.text);
    std::string report;
    EXPECT_EQ(ExportLeague(players, 1000, report), c.why);
    LeagueImport result;
    EXPECT_EQ(ImportLeague(1000, result), c.why);
  }
  fs::remove(kLeagueFileName);
  LeagueImport result;
  EXPECT_EQ(ImportLeague(1000, result), "zorbeln.league: No such file or directory");
  EXPECT_FALSE(fs::exists(kLeagueTableFileName));
  EXPECT_TRUE(fs::is_empty("outb"));
}

TEST_F(LeagueFolder, AMembersPacketIsTakenAndListed) {
  const std::string bytes = Signed(PacketOf(kOther, 100), other_);
  Deliver("zorbeln-2-250-3-100.zlp", bytes);
  const LeagueImport result = Import();
  EXPECT_EQ(result.accepted, 1);
  EXPECT_TRUE(result.refused.empty());
  EXPECT_FALSE(fs::exists("inb/zorbeln-2-250-3-100.zlp"));
  std::string why;
  const auto table = ParseLeagueTable(ReadFile(kLeagueTableFileName), why);
  ASSERT_TRUE(table) << why;
  ASSERT_NE(table->Find(kOther, 1), nullptr);
  // The table keeps the packet's bytes as they were signed. Bytes written anew from the parsed
  // fields could differ and no longer match the signature.
  EXPECT_EQ(table->Find(kOther, 1)->bytes, bytes);
  const std::string plain = ReadFile(kLeaguePlainBulletin);
  EXPECT_NE(plain.find("TOINEN PELAAJA"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Toinen BBS"), std::string::npos);
  // The same packet again is no news and no refusal.
  Deliver("zorbeln-2-250-3-100.zlp", bytes);
  const LeagueImport again = Import();
  EXPECT_EQ(again.accepted, 0);
  // A repeated packet is counted apart from the refusals, so a file that arrives twice is not
  // moved aside as a bad one.
  EXPECT_EQ(again.already_held, 1);
  EXPECT_TRUE(again.refused.empty());
}

// A first packet with serial 200 is taken, so there is a table and a bulletin to compare with
// afterwards and a serial for the older packet to fall short of.
TEST_F(LeagueFolder, RefusedFilesAreMovedAsideLoggedAndChangeNothing) {
  Deliver("zorbeln-2-250-3-200.zlp", Signed(PacketOf(kOther, 200), other_));
  ASSERT_EQ(Import().accepted, 1);
  const std::string table_before = ReadFile(kLeagueTableFileName);
  const std::string bulletin_before = ReadFile(kLeaguePlainBulletin);

  std::string changed = Signed(PacketOf(kOther, 300), other_);
  // Turns "player 30" into "player 90" after signing: the 7 skips the word and its blank. The text
  // still parses, so the signature alone gives the change away.
  changed[changed.find("player 30") + 7] = '9';
  // The league's name is changed before signing, so the signature is good and the refusal comes
  // from the name.
  LeaguePacket foreign = PacketOf(kOther, 300);
  foreign.league = "Muu liiga";
  Board stranger({2, 250, 9}, "Vieras");
  struct Case {
    std::string name, bytes, why;
  };
  // Each case breaks one rule and keeps the others. The stranger signs correctly with its own key
  // but is no member; the forged packet names board 2:250/3 but carries the hub's signature; the
  // older one is properly signed with serial 150, below the 200 held.
  const std::vector<Case> cases = {
      {"changed.zlp", changed, "not signed by the key of board 2:250/3"},
      {"older.zlp", Signed(PacketOf(kOther, 150, "VANHA"), other_),
       "serial 150 of board 2:250/3 is not newer than 200"},
      {"stranger.zlp", Signed(PacketOf({2, 250, 9}, 300), stranger), "board 2:250/9 is no member of the league"},
      {"forged.zlp", Signed(PacketOf(kOther, 300, "HUIJARI"), hub_), "not signed by the key of board 2:250/3"},
      {"foreign.zlp", Signed(foreign, other_), "a packet of another league"},
      {"garbage.zlp", "MZ\x90\x00", "line 1: no line end"},
  };
  for (const Case& c : cases) Deliver(c.name, c.bytes);
  {
    // 10 MB, never read whole.
    std::ofstream big("inb/big.zlp", std::ios::binary);
    // Seeking past the end and writing one byte gives a file of 10485761 bytes without writing
    // them all.
    big.seekp(10 << 20);
    big.put('\n');
  }
  // The link points at a real, readable file, so a refusal as "not a regular file" shows that the
  // link itself was looked at, not its target.
  fs::create_symlink(folder_.Path() / kLeagueKeyFileName, "inb/link.zlp");
  WriteFile("inb/zorbeln-2-250-3-301.dt", "partial");  // binkd's file in the making: not ours to read

  const LeagueImport result = Import();
  EXPECT_EQ(result.accepted, 0);
  // The six cases plus big.zlp and link.zlp make 8. The .dt file is neither taken nor refused.
  EXPECT_EQ(result.refused.size(), cases.size() + 2);
  std::string log = ReadFile("zorbeln.log");
  for (const Case& c : cases) {
    EXPECT_TRUE(fs::exists("inb/zorbeln-refused/" + c.name)) << c.name;
    EXPECT_EQ(ReadFile("inb/zorbeln-refused/" + c.name), c.bytes);
    EXPECT_NE(log.find("file=\"" + c.name + "\" why=\"" + c.why + "\""), std::string::npos) << c.why << "\n" << log;
  }
  EXPECT_NE(log.find("file=\"big.zlp\" why=\"larger than 16384 bytes\""), std::string::npos) << log;
  EXPECT_NE(log.find("file=\"link.zlp\" why=\"not a regular file\""), std::string::npos) << log;
  EXPECT_EQ(fs::file_size("inb/zorbeln-refused/big.zlp"), (10u << 20) + 1);
  EXPECT_TRUE(fs::is_symlink("inb/zorbeln-refused/link.zlp"));
  EXPECT_TRUE(fs::exists("inb/zorbeln-2-250-3-301.dt"));
  // Both files are compared whole, so even a rewrite with a different order or time would show.
  EXPECT_EQ(ReadFile(kLeagueTableFileName), table_before);
  EXPECT_EQ(ReadFile(kLeaguePlainBulletin), bulletin_before);

  // A second refused file of a name already moved aside keeps both.
  Deliver("changed.zlp", "again\n");
  EXPECT_EQ(Import().refused.size(), 1u);
  EXPECT_EQ(ReadFile("inb/zorbeln-refused/changed.zlp"), changed);
  // The earlier file keeps its name and the later one gets a number, so no evidence of a refusal
  // is overwritten.
  EXPECT_EQ(ReadFile("inb/zorbeln-refused/changed.zlp.1"), "again\n");
}

// The serial is the time given, or one more than the last serial when the time has not moved past
// it: 1000, then 1001 for the second export at 1000, then 1002 when the clock reads 900. Other
// boards refuse serials that are not newer, so a clock set back must not lower it.
TEST_F(LeagueFolder, ExportAttachesASignedPacketForTheHubWithASerialThatGrows) {
  PlayerRegister players;
  players.Clear();
  players.Add(5, "MATTI");
  players.SetScore(5, 12);
  players.Add(6, "NOLLA");
  std::string report;
  ASSERT_EQ(ExportLeague(players, 1000, report), "");
  ASSERT_EQ(ExportLeague(players, 1000, report), "");
  const std::string flo = ReadFile("outb/" + NodeFileStem(kHub) + ".flo");
  // In a flow file the caret tells the mailer to delete the attached file once it is sent.
  ASSERT_EQ(flo.substr(0, 1), "^");
  // The flow file reads "^first\n^second\n". Adding 2 to the first line end skips it and the
  // second caret; taking off 3 also leaves out the last line end.
  const std::string second = flo.substr(flo.find('\n') + 2, flo.size() - flo.find('\n') - 3);
  std::string why;
  const auto parsed = ParsePacket(ReadFile(second), why);
  ASSERT_TRUE(parsed) << why;
  EXPECT_TRUE(VerifyPacket(*parsed, here_public_.key));
  EXPECT_EQ(parsed->packet.serial, 1001);
  ASSERT_EQ(parsed->packet.players.size(), 1u);  // a player without points is not sent
  EXPECT_EQ(parsed->packet.players[0].name, "MATTI");
  // The board's own part is in its table and its bulletin.
  EXPECT_NE(ReadFile(kLeaguePlainBulletin).find("MATTI"), std::string::npos);

  bool in_league = false;
  std::int64_t season = 0;
  ASSERT_EQ(StartLeagueSeason(in_league, season), "");
  EXPECT_TRUE(in_league);
  EXPECT_EQ(season, 2);
  ASSERT_EQ(ExportLeague(players, 900, report), "");
  const auto table = ParseLeagueTable(ReadFile(kLeagueTableFileName), why);
  ASSERT_TRUE(table) << why;
  // Starting a season does not drop the packets of the one before: the table holds both for this
  // board, each found by its season.
  EXPECT_NE(table->Find(kHere, 1), nullptr);
  ASSERT_NE(table->Find(kHere, 2), nullptr);
  EXPECT_EQ(table->Find(kHere, 2)->packet.serial, 1002);
}

// With this board as the hub, a packet goes to the members other than its sender and the hub
// itself, which leaves 2:250/1. The bytes must be the sender's own, since the receiver checks them
// against the sender's key.
TEST_F(LeagueFolder, TheHubPassesEachPacketOnUnchanged) {
  WriteLeagueFile(kHere);
  const std::string bytes = Signed(PacketOf(kOther, 100), other_);
  Deliver("zorbeln-2-250-3-100.zlp", bytes);
  const LeagueImport result = Import();
  ASSERT_EQ(result.relayed.size(), 1u);
  EXPECT_EQ(result.relayed[0], "2:250/3 100 to 2:250/1");
  const std::string flo = ReadFile("outb/" + NodeFileStem(kHub) + ".flo");
  // The flow file has one line here, so dropping the caret and the line end leaves the path.
  EXPECT_EQ(ReadFile(flo.substr(1, flo.size() - 2)), bytes);
  EXPECT_FALSE(fs::exists("outb/" + NodeFileStem(kOther) + ".flo"));
}

// The table takes the packet even though the relay fails, so the next import finds it already
// held. It must be passed on all the same, and the inbound file removed only after that; otherwise
// the other members would never get it.
TEST_F(LeagueFolder, APacketTheHubCouldNotPassOnStaysForTheNextImport) {
  WriteLeagueFile(kHere);
  const std::string flo = "outb/" + NodeFileStem(kHub) + ".flo";
  // A folder in the flow file's place makes the write fail whatever the user's rights are.
  fs::create_directory(flo);  // no attach can be written
  const std::string bytes = Signed(PacketOf(kOther, 100), other_);
  Deliver("zorbeln-2-250-3-100.zlp", bytes);
  LeagueImport first;
  const std::string why = ImportLeague(1766570000, first);
  EXPECT_NE(why.find("not passed on, kept for the next import: zorbeln-2-250-3-100.zlp"), std::string::npos) << why;
  EXPECT_EQ(first.accepted, 1);
  EXPECT_TRUE(fs::exists("inb/zorbeln-2-250-3-100.zlp"));
  fs::remove(flo);
  const LeagueImport second = Import();
  EXPECT_EQ(second.already_held, 1);
  ASSERT_EQ(second.relayed.size(), 1u);
  EXPECT_FALSE(fs::exists("inb/zorbeln-2-250-3-100.zlp"));
  const std::string line = ReadFile(flo);
  EXPECT_EQ(ReadFile(line.substr(1, line.size() - 2)), bytes);
}

// Debian's binkd writes its inbound as its own user: a packet the hub may not remove there
// would be passed on again at every import, so the import says so and fails.
TEST_F(LeagueFolder, APacketTheHubCannotRemoveFromTheInboundIsNamed) {
  WriteLeagueFile(kHere);
  Deliver("zorbeln-2-250-3-100.zlp", Signed(PacketOf(kOther, 100), other_));
  FaultyFiles files;
  // While the override is in scope, removing a file under the inbound fails as it would for lack
  // of rights.
  files.remove_fault = "inb/";
  FilesOverride use(files);
  LeagueImport result;
  const std::string why = ImportLeague(1766570000, result);
  EXPECT_EQ(why, "not removed from " + (folder_.Path() / "inb").string() +
                     ": zorbeln-2-250-3-100.zlp: Permission denied (the next import passes it on again)");
  // The failure concerns the file that stays behind; the packet itself has been taken into the
  // table.
  EXPECT_EQ(result.accepted, 1);
}

// The bulletins show the hub's season: a board that joined after the hub closed two seasons
// plays that season, and closing its own next season does not take it past the hub's.
TEST_F(LeagueFolder, AMemberBehindTheHubsSeasonPlaysTheHubs) {
  LeaguePacket hubs = PacketOf(kHub, 100, "KESKUKSEN PELAAJA");
  hubs.season = 3;
  Deliver("zorbeln-2-250-1-100.zlp", Signed(hubs, hub_));
  ASSERT_EQ(Import().accepted, 1);
  PlayerRegister players;
  players.Clear();
  players.Add(5, "MATTI");
  players.SetScore(5, 12);
  std::string report;
  ASSERT_EQ(ExportLeague(players, 1000, report), "");
  EXPECT_NE(report.find("season 3 serial 1000, 1 player, for 2:250/1"), std::string::npos) << report;
  const std::string plain = ReadFile(kLeaguePlainBulletin);
  EXPECT_NE(plain.find("MATTI"), std::string::npos) << plain;
  EXPECT_NE(plain.find("KESKUKSEN PELAAJA"), std::string::npos) << plain;

  bool in_league = false;
  std::int64_t season = 0;
  ASSERT_EQ(StartLeagueSeason(in_league, season), "");
  // The board's own count goes from 1 to 2, but the hub is at 3, and the higher of the two is the
  // season played.
  EXPECT_EQ(season, 3);
  hubs.season = 4;
  // The hub's second packet needs a serial above its first, 100, or it would be refused as not
  // newer.
  hubs.serial = 2000;
  Deliver("zorbeln-2-250-1-2000.zlp", Signed(hubs, hub_));
  ASSERT_EQ(Import().accepted, 1);
  ASSERT_EQ(ExportLeague(players, 3000, report), "");
  EXPECT_NE(report.find("season 4 serial 3000"), std::string::npos) << report;
  // Its own count (2) closing three more seasons runs ahead of the hub's: the export says
  // why its packets are not listed.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(StartLeagueSeason(in_league, season), "");
  EXPECT_EQ(season, 5);
  // Emptied so that the text found below can only come from this export.
  report.clear();
  ASSERT_EQ(ExportLeague(players, 4000, report), "");
  EXPECT_NE(report.find("the bulletins show the hub's season 4: this board's season 5 is listed once"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace zb::test
