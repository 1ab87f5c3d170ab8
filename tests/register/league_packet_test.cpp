// League packets: written and read back, signed and checked, and every malformed form
// refused with its reason.
#include "register/league_packet.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zb::test {
namespace {

struct Keys {
  PublicKey public_key{};
  SecretKey secret_key{};
  Keys() { MakeKeyPair(public_key, secret_key); }
};

LeaguePacket SamplePacket() {
  LeaguePacket p;
  p.league = "Pohjolan liiga";
  p.board = {2, 250, 1};
  p.season = 3;
  p.serial = 1766570000;
  p.made = 1766570000;
  p.players = {{"MATTI MEIK\x8E L\x8E INEN", 42, 3, 20261224}, {"<B>&\"'", 0, 0, 0}};
  return p;
}

std::string Signed(const LeaguePacket& p, const Keys& keys) {
  std::string why;
  const std::string bytes = MakePacket(p, keys.secret_key, why);
  EXPECT_EQ(why, "");
  return bytes;
}

TEST(LeaguePacket, ReadsBackWhatWasWrittenAndVerifiesOnlyWithTheSignersKey) {
  const Keys keys, other;
  const std::string bytes = Signed(SamplePacket(), keys);
  std::string why;
  const auto parsed = ParsePacket(bytes, why);
  ASSERT_TRUE(parsed) << why;
  EXPECT_EQ(parsed->packet, SamplePacket());
  EXPECT_TRUE(VerifyPacket(*parsed, keys.public_key));
  EXPECT_FALSE(VerifyPacket(*parsed, other.public_key));
}

TEST(LeaguePacket, AnyChangedByteFailsTheSignatureOrTheForm) {
  const Keys keys;
  const std::string bytes = Signed(SamplePacket(), keys);
  for (std::size_t at = 0; at < bytes.size(); at += 7) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    std::string why;
    const auto parsed = ParsePacket(changed, why);
    EXPECT_TRUE(!parsed || !VerifyPacket(*parsed, keys.public_key)) << "byte " << at;
  }
}

TEST(LeaguePacket, HundredPlayersWithLongestNamesFitIn16KB) {
  const Keys keys;
  LeaguePacket p = SamplePacket();
  p.league = std::string(kMostLeagueNameBytes, 'L');
  p.players.clear();
  for (int i = 0; i < 100; ++i)
    p.players.push_back({std::string(30, static_cast<char>(0xDB)), 2147483647, 255, 99991231});
  const std::string bytes = Signed(p, keys);
  EXPECT_LE(bytes.size(), 16384u);
  std::string why;
  EXPECT_TRUE(ParsePacket(bytes, why)) << why;
  p.players.push_back(p.players.back());
  EXPECT_EQ(MakePacket(p, keys.secret_key, why), "");
  EXPECT_EQ(why, "too many players");
}

TEST(LeaguePacket, MalformedPacketsAreRefusedWithTheirReason) {
  const Keys keys;
  const std::string good = Signed(SamplePacket(), keys);
  const std::size_t sig = good.find("signature ");
  const std::string head = good.substr(0, good.find("player "));
  const std::string tail = good.substr(sig);
  struct Case {
    std::string bytes;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"", "empty packet"},
      {"ZORBELIN-LEAGUE 2\n" + good.substr(good.find('\n') + 1), "line 1: not a league packet"},
      {good.substr(0, good.size() - 1), "no line end"},
      {good + "player 1 1 0 X\n", "bytes after the signature"},
      {head + tail.substr(0, tail.size() - 3) + "\n", "signature is no 128 hex digits"},
      {head, "no signature"},
      {head + "player 1 1 0 A\x1B[2J\n" + tail, "player name out of bounds"},
      {head + "player 1 1 0 " + std::string(31, 'A') + "\n" + tail, "player name out of bounds"},
      {head + "player -1 1 0 A\n" + tail, "player numbers out of range"},
      {head + "player 1 256 0 A\n" + tail, "player numbers out of range"},
      {head + "player 1 1 100000000 A\n" + tail, "player numbers out of range"},
      {head + "player 1 1 0\n" + tail, "player name out of bounds"},
      {head + "points 1\n" + tail, "unknown line"},
      {head + "player 1 1 0 " + std::string(200, 'A') + "\n" + tail, "line too long"},
      {std::string(16385, 'x'), "packet larger than 16384 bytes"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParsePacket(c.bytes, why)) << c.why;
    EXPECT_NE(why.find(c.why), std::string::npos) << "wanted \"" << c.why << "\", got \"" << why << "\"";
  }
}

TEST(LeaguePacket, HeadFieldsAreBoundedAndInOrder) {
  const Keys keys;
  const std::string good = Signed(SamplePacket(), keys);
  struct Case {
    std::string from, to, why;
  };
  const std::vector<Case> cases = {
      {"season 3\n", "season 0\n", "season out of range"},
      {"season 3\n", "season 1000000\n", "season out of range"},
      {"serial 1766570000\n", "serial 9007199254740993\n", "serial out of range"},
      {"serial 1766570000\n", "serial 0x10\n", "serial out of range"},
      {"board 2:250/1\n", "board 2:250/1.5\n", "board address is no zone:net/node"},
      {"board 2:250/1\n", "board 2:65536/1\n", "board address is no zone:net/node"},
      {"league Pohjolan liiga\n", "league \n", "league name out of bounds"},
      {"league Pohjolan liiga\n", "leagues Pohjolan liiga\n", "league expected"},
      {"made 1766570000\n", "", "made expected"},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    const std::size_t at = bytes.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    bytes.replace(at, c.from.size(), c.to);
    std::string why;
    EXPECT_FALSE(ParsePacket(bytes, why)) << c.to;
    EXPECT_NE(why.find(c.why), std::string::npos) << "wanted \"" << c.why << "\", got \"" << why << "\"";
  }
}

TEST(LeaguePacket, FtnAddresses) {
  struct Case {
    const char* text;
    bool ok;
    FtnAddress address;
  };
  const Case cases[] = {
      {"2:250/1", true, {2, 250, 1}},
      {"0:0/0", true, {0, 0, 0}},
      {"65535:65535/65535", true, {65535, 65535, 65535}},
      {"2:250/1.1", false, {}},
      {"2:250/1@fidonet", false, {}},
      {"2:250", false, {}},
      {"2/250:1", false, {}},
      {"-2:250/1", false, {}},
      {"2:-250/1", false, {}},
      {"2:250/+1", false, {}},
      {" 2:250/1", false, {}},
      {"2:250/1 ", false, {}},
      {"", false, {}},
      {"2:250/65536", false, {}},
  };
  for (const Case& c : cases) {
    const auto got = ParseFtnAddress(c.text);
    EXPECT_EQ(got.has_value(), c.ok) << c.text;
    if (got && c.ok) {
      EXPECT_EQ(*got, c.address) << c.text;
      EXPECT_EQ(FtnAddressText(*got), c.text);
    }
  }
}

}  // namespace
}  // namespace zb::test
