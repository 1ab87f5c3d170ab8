// Signed league packets for tests.
#include "support/league_packets.hpp"

#include <string>

namespace zb::test {

// The key pair is made on the first call and then kept, so every packet signed here in one test
// run shares one key.
const SecretKey& TestLeagueSecret() {
  static const SecretKey secret = [] {
    PublicKey unused{};
    SecretKey made{};
    MakeKeyPair(unused, made);
    return made;
  }();
  return secret;
}

void PutSigned(LeagueTable& table, const LeaguePacket& packet) {
  std::string why;
  table.Put(MakePacket(packet, TestLeagueSecret(), why), packet);
}

}  // namespace zb::test
