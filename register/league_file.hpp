// The league's two settings files in the door folder.
//
// zorbeln.league, one setting a line (blank lines and lines starting with # are skipped):
//
//   league NAME                          the league's name, as every member's file gives
//                                        it (1-40 printable ASCII); "Zorbelin" when absent
//   hub ADDRESS                          the board that passes the packets on
//   member ADDRESS PUBLIC-KEY BOARD NAME one line per board, the hub and this board among
//                                        them: the public line `league init` prints
//   outbound DIR                         binkd's outbound for this board's zone
//   inbound DIR                          binkd's secure inbound
//
// zorbeln.key, mode 0600, written once by `league init`:
//
//   address ADDRESS
//   name BOARD NAME
//   secret HEX                           the Ed25519 secret key, 128 hex digits
//
// ADDRESS is zone:net/node; PUBLIC-KEY 64 hex digits; BOARD NAME 1-40 UTF-8 characters,
// none a control character. Both files are read whole, at most kMostLeagueFileBytes, and
// every line is checked: a bad one names its line and nothing of the file is used.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "register/league_packet.hpp"
#include "register/league_table.hpp"

namespace zb {

inline constexpr const char* kLeagueFileName = "zorbeln.league";
inline constexpr const char* kLeagueKeyFileName = "zorbeln.key";
inline constexpr std::size_t kMostLeagueFileBytes = 262144;
inline constexpr std::size_t kMostMembers = kMostTableBoards;
inline constexpr std::size_t kMostBoardNameCharacters = 40;
inline constexpr const char* kDefaultLeagueName = "Zorbelin";
inline constexpr std::size_t kMostKeyFileBytes = 4096;
// The mode bits of the group and others, none of which the key file may have.
inline constexpr unsigned kKeyFileOpenBits = 077;

struct LeagueMember {
  FtnAddress address;
  PublicKey key{};
  std::string name;  // UTF-8
};

struct LeagueSettings {
  std::string league = kDefaultLeagueName;
  std::optional<FtnAddress> hub;
  std::vector<LeagueMember> members;
  std::string outbound;
  std::string inbound;

  const LeagueMember* Member(const FtnAddress& address) const;
};

// The settings in `text`, or nullopt with "line N: WHY" in `why`. A file without a hub, an
// outbound or an inbound line is refused, as is a hub that is no member.
std::optional<LeagueSettings> ParseLeagueSettings(std::string_view text, std::string& why);

// "ADDRESS PUBLIC-KEY BOARD NAME", the member line's words after "member".
std::string PublicLine(const LeagueMember& member);
// A public line back, or nullopt with the reason in `why`.
std::optional<LeagueMember> ParsePublicLine(std::string_view text, std::string& why);

// A board name as the files may carry it: valid UTF-8, 1-40 characters, no control
// characters nor invisible ones that turn text around, no space at either end.
bool IsBoardName(std::string_view utf8);

struct LeagueKey {
  FtnAddress address;
  std::string name;  // UTF-8
  SecretKey secret{};

  // The secret does not outlive the key in memory.
  ~LeagueKey() { WipeSecret(secret); }

  // The public half, which libsodium keeps in the secret key's last 32 bytes.
  PublicKey Public() const;
};

std::string KeyFileText(const LeagueKey& key);
std::optional<LeagueKey> ParseKeyFile(std::string_view text, std::string& why);

}  // namespace zb
