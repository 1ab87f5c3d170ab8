// The league file and the board's key file: read line by line, every field bounded.
#include "register/league_file.hpp"

#include <cstring>

#include "platform/cp437.hpp"
#include "platform/files.hpp"

namespace zb {
namespace {

constexpr std::size_t kMostLineBytes = 1024;

// An absolute folder name with no control bytes (the files are the sysop's, but a path
// ends up in binkd's outbound lines, where a line end would start another entry).
bool IsFolderName(std::string_view text) {
  return !text.empty() && text.front() == '/' && text.size() <= 512 && !HasControlBytes(text);
}

// Calls `line` for each line that is not blank nor a comment, with its number; stops at
// the first refusal, which is returned as "line N: WHY".
template <typename OnLine>
std::string EachLine(std::string_view text, OnLine line) {
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    ++number;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view one = text.substr(at, end - at);
    at = end + 1;
    if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
    if (one.size() > kMostLineBytes) return "line " + std::to_string(number) + ": line too long";
    if (one.empty() || one.front() == '#') continue;
    const std::string why = line(one);
    if (!why.empty()) return "line " + std::to_string(number) + ": " + why;
  }
  return {};
}

// Control characters, and the invisible ones that turn or hide text on a page or a
// terminal (zero widths, direction marks and overrides, word joiners, the byte-order mark).
bool IsControlOrFormat(char32_t cp) {
  return cp < 32 || (cp >= 127 && cp < 160) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
}

}  // namespace

bool IsBoardName(std::string_view utf8) {
  if (utf8.empty() || utf8.front() == ' ' || utf8.back() == ' ') return false;
  std::size_t characters = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = DecodeUtf8(utf8, pos);
    if (!cp || IsControlOrFormat(*cp)) return false;
    if (++characters > kMostBoardNameCharacters) return false;
  }
  return true;
}

std::string PublicLine(const LeagueMember& member) {
  return FtnAddressText(member.address) + " " + HexOf(member.key.data(), member.key.size()) + " " + member.name;
}

std::optional<LeagueMember> ParsePublicLine(std::string_view text, std::string& why) {
  std::string_view rest = text;
  LeagueMember member;
  const auto address = ParseFtnAddress(FirstWord(rest));
  if (!address) {
    why = "the address is no zone:net/node";
    return std::nullopt;
  }
  member.address = *address;
  if (!FromHex(FirstWord(rest), member.key.data(), member.key.size())) {
    why = "the public key is no 64 hex digits";
    return std::nullopt;
  }
  if (!IsBoardName(rest)) {
    why = "the board name must be 1-40 characters, none a control character";
    return std::nullopt;
  }
  member.name = std::string(rest);
  return member;
}

const LeagueMember* LeagueSettings::Member(const FtnAddress& address) const {
  for (const LeagueMember& member : members)
    if (member.address == address) return &member;
  return nullptr;
}

std::optional<LeagueSettings> ParseLeagueSettings(std::string_view text, std::string& why) {
  if (text.size() > kMostLeagueFileBytes) {
    why = "larger than " + std::to_string(kMostLeagueFileBytes) + " bytes";
    return std::nullopt;
  }
  LeagueSettings settings;
  bool named = false;
  why = EachLine(text, [&](std::string_view line) -> std::string {
    std::string_view rest = line;
    const std::string_view key = FirstWord(rest);
    if (key == "league") {
      if (named) return "a second league line";
      if (!IsLeagueName(rest)) return "the league name must be 1-40 printable ASCII characters";
      settings.league = std::string(rest);
      named = true;
    } else if (key == "hub") {
      if (settings.hub) return "a second hub line";
      const auto address = ParseFtnAddress(rest);
      if (!address) return "the hub address is no zone:net/node";
      settings.hub = address;
    } else if (key == "member") {
      std::string wrong;
      auto member = ParsePublicLine(rest, wrong);
      if (!member) return wrong;
      if (settings.Member(member->address) != nullptr) return "a second member " + FtnAddressText(member->address);
      // One board, one name and one key: a newcomer that took another board's name would
      // stand as that board in every bulletin, and one key could sign for two boards.
      for (const LeagueMember& held : settings.members) {
        // Names told apart only by the case of their ASCII letters read as one on a bulletin.
        if (SameNameIgnoringCase(held.name, member->name))
          return "board " + FtnAddressText(member->address) + " has the name of " + FtnAddressText(held.address);
        if (held.key == member->key)
          return "board " + FtnAddressText(member->address) + " has the public key of " + FtnAddressText(held.address);
      }
      if (settings.members.size() == kMostMembers) return "more than " + std::to_string(kMostMembers) + " members";
      settings.members.push_back(std::move(*member));
    } else if (key == "outbound" || key == "inbound") {
      std::string& folder = key == "outbound" ? settings.outbound : settings.inbound;
      if (!folder.empty()) return "a second " + std::string(key) + " line";
      if (!IsFolderName(rest)) return "the " + std::string(key) + " folder must be an absolute path";
      folder = std::string(rest);
    } else {
      return "unknown setting \"" + ControlBytesAsQuestionMarks(std::string(key.substr(0, 40))) + "\"";
    }
    return {};
  });
  if (!why.empty()) return std::nullopt;
  if (!settings.hub) why = "no hub line";
  if (why.empty() && settings.Member(*settings.hub) == nullptr) why = "the hub is no member";
  if (why.empty() && settings.outbound.empty()) why = "no outbound line";
  if (why.empty() && settings.inbound.empty()) why = "no inbound line";
  if (!why.empty()) return std::nullopt;
  return settings;
}

PublicKey LeagueKey::Public() const {
  PublicKey key{};
  std::memcpy(key.data(), secret.data() + (kSecretKeyBytes - kPublicKeyBytes), kPublicKeyBytes);
  return key;
}

std::string KeyFileText(const LeagueKey& key) {
  return "address " + FtnAddressText(key.address) + "\nname " + key.name + "\nsecret " +
         HexOf(key.secret.data(), key.secret.size()) + "\n";
}

std::optional<LeagueKey> ParseKeyFile(std::string_view text, std::string& why) {
  if (text.size() > kMostKeyFileBytes) {
    why = "larger than " + std::to_string(kMostKeyFileBytes) + " bytes";
    return std::nullopt;
  }
  LeagueKey key;
  bool address = false, name = false, secret = false;
  why = EachLine(text, [&](std::string_view line) -> std::string {
    std::string_view rest = line;
    const std::string_view field = FirstWord(rest);
    if (field == "address" && !address) {
      const auto parsed = ParseFtnAddress(rest);
      if (!parsed) return "the address is no zone:net/node";
      key.address = *parsed;
      address = true;
    } else if (field == "name" && !name) {
      if (!IsBoardName(rest)) return "the board name must be 1-40 characters, none a control character";
      key.name = std::string(rest);
      name = true;
    } else if (field == "secret" && !secret) {
      if (!FromHex(rest, key.secret.data(), key.secret.size())) return "the secret key is no 128 hex digits";
      secret = true;
    } else {
      return "unknown or repeated line";
    }
    return {};
  });
  if (why.empty() && !(address && name && secret)) why = "address, name or secret missing";
  if (!why.empty()) return std::nullopt;
  return key;
}

}  // namespace zb
