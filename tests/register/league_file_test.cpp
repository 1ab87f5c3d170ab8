// The league file and the key file: good files read whole, and each bad line named.
#include "register/league_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zb::test {
namespace {

// Binary mode keeps every byte, so a "\r\n" reaches the parser unchanged. A file that cannot be
// opened gives an empty string and no error here; the caller's own checks have to notice it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A public key is 64 hex digits, so one repeated digit makes a distinct key that is easy to check:
// 'b' decodes to bytes of 0xbb. A digit such as 'g' keeps the length right and breaks only the hex
// rule.
std::string KeyHex(char digit) { return std::string(64, digit); }

std::string GoodFile() {
  return "# a league\n"
         "league Pohjolan liiga\r\n"
         "hub 2:250/1\n"
         "\n"
         "member 2:250/1 " +
         KeyHex('a') + " Keskus BBS\n" + "member 2:250/2 " + KeyHex('b') + " Sauna \xC3\x84ij\xC3\xA4t\n" +
         "outbound /var/spool/ftn/outb\n"
         "inbound /var/spool/ftn/inb\n";
}

TEST(LeagueFile, ReadsEverySetting) {
  std::string why;
  const auto settings = ParseLeagueSettings(GoodFile(), why);
  // ASSERT stops the test here, because the lines below dereference the result.
  ASSERT_TRUE(settings) << why;
  EXPECT_EQ(settings->league, "Pohjolan liiga");
  EXPECT_EQ(*settings->hub, (FtnAddress{2, 250, 1}));
  ASSERT_EQ(settings->members.size(), 2u);
  EXPECT_EQ(settings->members[1].name, "Sauna \xC3\x84ij\xC3\xA4t");
  EXPECT_EQ(settings->members[1].key[0], 0xbb);
  EXPECT_EQ(PublicLine(settings->members[0]), "2:250/1 " + KeyHex('a') + " Keskus BBS");
  EXPECT_EQ(settings->outbound, "/var/spool/ftn/outb");
  EXPECT_EQ(settings->inbound, "/var/spool/ftn/inb");
  EXPECT_NE(settings->Member({2, 250, 2}), nullptr);
  EXPECT_EQ(settings->Member({2, 250, 3}), nullptr);
}

// Each case adds one line to a file that is otherwise good, so the refusal can only come from that
// line.
TEST(LeagueFile, ABadLineIsNamedAndNothingIsUsed) {
  // Address 2:250/3 and key 'c' are both unused in the good file, which leaves the name as the
  // only thing that can be wrong.
  const std::string member3 = "member 2:250/3 " + KeyHex('c') + " ";
  struct Case {
    std::string add, why;
  };
  // The name cases cover a clash that differs only in case, an empty name, an escape character,
  // the C1 control U+009B, invalid UTF-8, the right-to-left override U+202E, a byte order mark and
  // 41 letters. The literal is split after \x9B because the hex escape would otherwise take in the
  // following 2. The last case shows that a comment line has a length limit too.
  const std::vector<Case> cases = {
      {"hub 2:250/2\n", "line 9: a second hub line"},
      {"member 2:250/2 " + KeyHex('c') + " Toinen\n", "line 9: a second member 2:250/2"},
      {member3 + "KESKUS bbs\n", "line 9: board 2:250/3 has the name of 2:250/1"},
      {"member 2:250/3 " + KeyHex('b') + " Kolmas\n", "line 9: board 2:250/3 has the public key of 2:250/2"},
      {member3 + "\n", "line 9: the board name must be"},
      {member3 + "Nimi\x1B[2J\n", "line 9: the board name must be"},
      {member3 + "Nimi\xC2\x9B" + "2J\n", "line 9: the board name must be"},
      {member3 + "\xFF\xFE\n", "line 9: the board name must be"},
      {member3 + "Nimi\xE2\x80\xAE" + "SBB\n", "line 9: the board name must be"},
      {member3 + "\xEF\xBB\xBFNimi\n", "line 9: the board name must be"},
      {member3 + std::string(41, 'N') + "\n", "line 9: the board name must be"},
      {"member 2:250/3 " + KeyHex('g') + " Nimi\n", "line 9: the public key is no 64 hex digits"},
      {"member 2:250/3.1 " + KeyHex('c') + " Nimi\n", "line 9: the address is no zone:net/node"},
      {"outbound /tmp\n", "line 9: a second outbound line"},
      {"rm -rf /\n", "line 9: unknown setting \"rm\""},
      {"league x\n", "line 9: a second league line"},
      {std::string(1100, '#') + "\n", "line 9: line too long"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseLeagueSettings(GoodFile() + c.add, why)) << c.add;
    // Only the start is compared, so a case may give a shortened message.
    EXPECT_EQ(why.substr(0, c.why.size()), c.why) << "got \"" << why << "\"";
  }
}

TEST(LeagueFile, MissingSettingsAndFolders) {
  struct Case {
    std::string from, to, why;
  };
  // A setting that is absent has no line to point at, so those messages carry no number, while a
  // bad folder is named by its line.
  const std::vector<Case> cases = {
      {"hub 2:250/1\n", "", "no hub line"},
      {"hub 2:250/1\n", "hub 2:250/9\n", "the hub is no member"},
      {"outbound /var/spool/ftn/outb\n", "", "no outbound line"},
      {"inbound /var/spool/ftn/inb\n", "", "no inbound line"},
      {"inbound /var/spool/ftn/inb\n", "inbound spool/inb\n", "line 8: the inbound folder must be an absolute path"},
      {"inbound /var/spool/ftn/inb\n", "inbound /var/spool\x01/inb\n", "line 8: the inbound folder must be"},
  };
  for (const Case& c : cases) {
    std::string text = GoodFile();
    // The text to replace must occur in the good file: otherwise find gives npos and replace
    // throws std::out_of_range.
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::string why;
    EXPECT_FALSE(ParseLeagueSettings(text, why)) << c.to;
    EXPECT_EQ(why.substr(0, c.why.size()), c.why) << "got \"" << why << "\"";
  }
}

TEST(LeagueFile, TheExampleFileReads) {
  std::string why;
  const auto settings =
      ParseLeagueSettings(ReadFile(std::string(ZORBELIN_SOURCE_DIR) + "/examples/zorbeln.league"), why);
  ASSERT_TRUE(settings) << why;
  EXPECT_EQ(settings->league, "Pohjolan liiga");
  EXPECT_EQ(settings->members.size(), 3u);
}

TEST(LeagueFile, KeyFileReadsBackAndGivesThePublicHalf) {
  LeagueKey key;
  key.address = {2, 250, 7};
  key.name = "Kellari BBS";
  PublicKey made{};
  MakeKeyPair(made, key.secret);
  // Only the secret was stored in the key, so the public half has to be worked out from it.
  EXPECT_EQ(key.Public(), made);
  std::string why;
  const auto back = ParseKeyFile(KeyFileText(key), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->address, key.address);
  EXPECT_EQ(back->name, key.name);
  EXPECT_EQ(back->secret, key.secret);
  // In turn: no secret line, a second name line after a complete file, and a secret that is too
  // short.
  for (const std::string& bad : {std::string("address 2:250/7\nname X\n"), KeyFileText(key) + "name Y\n",
                                 std::string("address 2:250/7\nname X\nsecret 00\n")}) {
    EXPECT_FALSE(ParseKeyFile(bad, why)) << bad;
    // An error message must not repeat the secret. The second bad text is the one that contains
    // the real secret, so it is the case that puts this to the test.
    EXPECT_EQ(why.find(HexOf(key.secret.data(), 8)), std::string::npos);
  }
}

}  // namespace
}  // namespace zb::test
