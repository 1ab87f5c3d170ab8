// Fuzzes the league packet reader: any input is refused with a reason or read into a
// packet that, written again, reads back to the same packet; a packet whose bytes were not
// signed by the key never verifies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "register/league_packet.hpp"

using zb::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zb::PublicKey public_key;
  static zb::SecretKey secret_key;
  static const bool keyed = (zb::MakeKeyPair(public_key, secret_key), true);
  Check(keyed);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto parsed = zb::ParsePacket(bytes, why);
  if (!parsed) {
    Check(!why.empty());
    return 0;
  }
  Check(parsed->packet.players.size() <= zb::kMostPlayers);
  Check(!zb::VerifyPacket(*parsed, public_key));
  const std::string again = zb::MakePacket(parsed->packet, secret_key, why);
  Check(!again.empty());
  const auto reread = zb::ParsePacket(again, why);
  Check(reread && reread->packet == parsed->packet && zb::VerifyPacket(*reread, public_key));
  return 0;
}
