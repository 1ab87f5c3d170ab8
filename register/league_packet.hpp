// A league score packet: one board's players for one season, signed with the board's
// Ed25519 key, as it travels between boards as a file attach.
//
// The packet is text, one field a line, lines ending in LF, at most kMostPacketBytes:
//
//   ZORBELIN-LEAGUE 1
//   league NAME                 1-40 printable ASCII bytes
//   board ZONE:NET/NODE         each 0-65535
//   season N                    1-999999
//   serial N                    1-2^53, grows with every packet a board makes
//   made N                      Unix seconds when the packet was made
//   player POINTS GAMES DAY NAME
//                               0-kMostPlayers lines: POINTS 0-2^31-1, GAMES (games left)
//                               0-255, DAY the last day as YYYYMMDD or 0 for none, NAME
//                               1-30 CP437 bytes, none below 32 nor 127
//   signature HEX               128 hex digits: Ed25519 over every byte before this line
//
// Nothing else may stand in a packet: an unknown line, a field out of its bounds, a line
// too long or a missing field refuses the whole packet. Parsing never trusts the
// signature; VerifyPacket does, against the member's public key from the league file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

inline constexpr std::size_t kMostPacketBytes = 16384;
inline constexpr std::size_t kMostPlayers = 100;
inline constexpr std::size_t kMostLeagueNameBytes = 40;
inline constexpr std::size_t kMostPlayerNameBytes = 30;
inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kSecretKeyBytes = 64;
inline constexpr std::size_t kSignatureBytes = 64;

using PublicKey = std::array<std::uint8_t, kPublicKeyBytes>;
using SecretKey = std::array<std::uint8_t, kSecretKeyBytes>;

struct FtnAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  bool operator==(const FtnAddress&) const = default;
  auto operator<=>(const FtnAddress&) const = default;
};

// "2:250/1"; nullopt for anything else (no point, no domain, no spaces).
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);
std::string FtnAddressText(const FtnAddress& address);

struct LeaguePlayer {
  std::string name;  // CP437
  std::int32_t points = 0;
  int games = 0;
  std::int32_t last_day = 0;  // YYYYMMDD, 0 when not known
  bool operator==(const LeaguePlayer&) const = default;
};

struct LeaguePacket {
  std::string league;
  FtnAddress board;
  std::int64_t season = 1;
  std::int64_t serial = 1;
  std::int64_t made = 0;
  std::vector<LeaguePlayer> players;
  bool operator==(const LeaguePacket&) const = default;
};

struct ParsedPacket {
  LeaguePacket packet;
  std::string signed_part;  // the bytes the signature covers
  std::array<std::uint8_t, kSignatureBytes> signature{};
};

// The packet in `bytes`, or nullopt with the reason in `why` ("line 4: season out of
// range"). Checks the form only, not the signature.
std::optional<ParsedPacket> ParsePacket(std::string_view bytes, std::string& why);

// True when `parsed` carries a good signature by `key`.
bool VerifyPacket(const ParsedPacket& parsed, const PublicKey& key);

// The packet's bytes signed with `secret`; empty when a field is out of bounds (what
// ParsePacket would refuse), with the reason in `why`.
std::string MakePacket(const LeaguePacket& packet, const SecretKey& secret, std::string& why);

// A new key pair from the system's random source.
void MakeKeyPair(PublicKey& public_key, SecretKey& secret_key);

// Zeros a secret key in a way the compiler keeps (libsodium's sodium_memzero).
void WipeSecret(SecretKey& secret_key);

std::string HexOf(const std::uint8_t* data, std::size_t size);
// Exactly 2*size hex digits into `out`; false otherwise.
bool FromHex(std::string_view text, std::uint8_t* out, std::size_t size);

// A name as a packet may carry it: 1-30 bytes, none a control byte.
bool IsPacketName(std::string_view name);

// A league's name, in a packet and in the league file: 1-40 printable ASCII bytes, no
// space at either end.
bool IsLeagueName(std::string_view name);

// The text of `rest` up to its first space; `rest` moves past that space (to nothing
// when there is none). The packet's and the league file's lines are "KEY VALUE".
std::string_view FirstWord(std::string_view& rest);

}  // namespace zb
