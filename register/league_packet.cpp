// The league packet's parser, writer and signature (libsodium's Ed25519).
#include "register/league_packet.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>

#include "platform/cp437.hpp"
#include "platform/sodium_start.hpp"

namespace zb {
namespace {

// Writes, reads and checks signed score packets as text. MakePacket turns a packet into lines,
// signs them and adds the signature as the last line; ParsePacket takes such bytes apart in the
// same order and keeps the signed part aside for VerifyPacket, a separate call that needs the
// board's key. Both directions pass FormCheck, which holds the bounds they share. The small
// helpers do the strict reading of numbers, addresses, names and hex.
constexpr std::string_view kMagic = "ZORBELIN-LEAGUE 1";
// Leaves room for the longest line a well-formed packet holds, the signature's 10 + 128 = 138
// bytes.
constexpr std::size_t kMostLineBytes = 160;
constexpr std::int64_t kMostSerial = std::int64_t{1} << 53;
constexpr std::int64_t kMostSeason = 999999;
constexpr std::int64_t kMostDay = 99991231;

// The whole text must be the number: "12x", " 5" and an empty text are refused, and so is a value
// that overflows. Leading zeros pass ("007" is 7), as does "-0" where 0 is allowed.
std::optional<std::int64_t> Whole(std::string_view text, std::int64_t least, std::int64_t most) {
  if (text.empty() || text.size() > 20 || text[0] == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (err != std::errc() || end != text.data() + text.size() || value < least || value > most) return std::nullopt;
  return value;
}

// ParsePacket reads season, serial and made with one wide range, so it is here that season 0 or
// 1000000 is refused. The last day is only held between its bounds, not looked up in a calendar.
std::string FormCheck(const LeaguePacket& p) {
  if (!IsLeagueName(p.league)) return "league name out of bounds";
  if (p.season < 1 || p.season > kMostSeason) return "season out of range";
  if (p.serial < 1 || p.serial > kMostSerial) return "serial out of range";
  if (p.made < 0 || p.made > kMostSerial) return "time made out of range";
  if (p.players.size() > kMostPlayers) return "too many players";
  for (const LeaguePlayer& player : p.players) {
    if (!IsPacketName(player.name)) return "player name out of bounds";
    if (player.points < 0) return "points out of range";
    if (player.games < 0 || player.games > 255) return "games out of range";
    if (player.last_day < 0 || player.last_day > kMostDay) return "last day out of range";
  }
  return {};
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) return std::nullopt;
  const auto zone = Whole(text.substr(0, colon), 0, 65535);
  const auto net = Whole(text.substr(colon + 1, slash - colon - 1), 0, 65535);
  const auto node = Whole(text.substr(slash + 1), 0, 65535);
  // Whole reads "-0" as 0, so a minus sign is refused here. The indexes are valid because the
  // three tests before them prove each part non-empty.
  if (!zone || !net || !node || text[0] == '-' || text[colon + 1] == '-' || text[slash + 1] == '-') return std::nullopt;
  return FtnAddress{static_cast<std::uint16_t>(*zone), static_cast<std::uint16_t>(*net),
                    static_cast<std::uint16_t>(*node)};
}

std::string FtnAddressText(const FtnAddress& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
}

bool IsPacketName(std::string_view name) {
  return !name.empty() && name.size() <= kMostPlayerNameBytes && !HasControlBytes(name);
}

bool IsLeagueName(std::string_view name) {
  // all_of is true of an empty name, so the return below tests for emptiness before it calls
  // front() and back().
  const bool printable = std::all_of(name.begin(), name.end(), [](char c) { return c >= 32 && c <= 126; });
  return !name.empty() && name.size() <= kMostLeagueNameBytes && printable && name.front() != ' ' && name.back() != ' ';
}

// Two spaces in a row give an empty word, which the number fields refuse. What is left keeps its
// own spaces: once "player 250 3 20261224 ANN LEE" has lost four words, `rest` is "ANN LEE".
std::string_view FirstWord(std::string_view& rest) {
  const std::size_t space = rest.find(' ');
  std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  return word;
}

std::string HexOf(const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 15]);
  }
  return text;
}

// Capitals are refused, so each byte has one spelling. On a bad digit `out` already holds the
// bytes before it, so it counts only after true.
bool FromHex(std::string_view text, std::uint8_t* out, std::size_t size) {
  if (text.size() != 2 * size) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < size; ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

std::optional<ParsedPacket> ParsePacket(std::string_view bytes, std::string& why) {
  if (bytes.size() > kMostPacketBytes) {
    why = "packet larger than " + std::to_string(kMostPacketBytes) + " bytes";
    return std::nullopt;
  }
  ParsedPacket parsed;
  LeaguePacket& p = parsed.packet;
  // Each field once, in this order, then players, then the signature.
  static constexpr std::string_view kFields[] = {"league", "board", "season", "serial", "made"};
  std::size_t at = 0;
  int line_number = 0;
  std::size_t field = 0;
  bool signed_seen = false;
  auto fail = [&](const std::string& text) {
    why = "line " + std::to_string(line_number) + ": " + text;
    return std::nullopt;
  };
  while (at < bytes.size()) {
    ++line_number;
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return fail("no line end");
    const std::string_view line = bytes.substr(at, end - at);
    const std::size_t line_start = at;
    at = end + 1;
    if (line.size() > kMostLineBytes) return fail("line too long");
    if (signed_seen) return fail("bytes after the signature");
    if (line_number == 1) {
      if (line != kMagic) return fail("not a league packet");
      continue;
    }
    std::string_view rest = line;
    const std::string_view key = FirstWord(rest);
    if (field < std::size(kFields)) {
      // The index moves on only after a match, so a missing, repeated or misplaced field fails
      // here, and no player or signature line is accepted before all five are read.
      if (key != kFields[field]) return fail(std::string(kFields[field]) + " expected");
      ++field;
      if (key == "league") {
        p.league = std::string(rest);
      } else if (key == "board") {
        const auto address = ParseFtnAddress(rest);
        if (!address) return fail("board address is no zone:net/node");
        p.board = *address;
      } else {
        const auto value = Whole(rest, 0, kMostSerial);
        if (!value) return fail(std::string(key) + " out of range");
        (key == "season" ? p.season : key == "serial" ? p.serial : p.made) = *value;
      }
      continue;
    }
    if (key == "player") {
      if (p.players.size() == kMostPlayers) return fail("too many players");
      // Each FirstWord call moves `rest`, so these three must stay in the order of the line; what
      // remains is the name.
      const auto points = Whole(FirstWord(rest), 0, INT32_MAX);
      const auto games = Whole(FirstWord(rest), 0, 255);
      const auto day = Whole(FirstWord(rest), 0, kMostDay);
      if (!points || !games || !day) return fail("player numbers out of range");
      if (!IsPacketName(rest)) return fail("player name out of bounds");
      p.players.push_back({std::string(rest), static_cast<std::int32_t>(*points), static_cast<int>(*games),
                           static_cast<std::int32_t>(*day)});
    } else if (key == "signature") {
      if (!FromHex(rest, parsed.signature.data(), kSignatureBytes)) return fail("signature is no 128 hex digits");
      // Kept as received, not rebuilt from the fields: a serial written "007" is read as 7 and
      // would come out as "7", bytes the signature does not cover.
      parsed.signed_part = std::string(bytes.substr(0, line_start));
      signed_seen = true;
    } else {
      return fail("unknown line");
    }
  }
  if (line_number == 0) {
    why = "empty packet";
    return std::nullopt;
  }
  if (!signed_seen) return fail("no signature");
  if (const std::string wrong = FormCheck(p); !wrong.empty()) {
    why = wrong;
    return std::nullopt;
  }
  return parsed;
}

// Looks at `signed_part` only: a change to `parsed.packet` after parsing goes unnoticed, and
// choosing the key that belongs to `packet.board` is up to the caller.
bool VerifyPacket(const ParsedPacket& parsed, const PublicKey& key) {
  StartSodium();
  return crypto_sign_verify_detached(parsed.signature.data(),
                                     reinterpret_cast<const unsigned char*>(parsed.signed_part.data()),
                                     parsed.signed_part.size(), key.data()) == 0;
}

std::string MakePacket(const LeaguePacket& p, const SecretKey& secret, std::string& why) {
  why = FormCheck(p);
  if (!why.empty()) return {};
  std::string text(kMagic);
  // The order must be that of kFields, or ParsePacket refuses the result.
  text += "\nleague " + p.league + "\nboard " + FtnAddressText(p.board) + "\nseason " + std::to_string(p.season) +
          "\nserial " + std::to_string(p.serial) + "\nmade " + std::to_string(p.made) + "\n";
  for (const LeaguePlayer& player : p.players)
    text += "player " + std::to_string(player.points) + " " + std::to_string(player.games) + " " +
            std::to_string(player.last_day) + " " + player.name + "\n";
  StartSodium();
  std::array<std::uint8_t, kSignatureBytes> signature{};
  // The text must be complete here, its last line end included, since ParsePacket takes everything
  // before the signature line as signed. No length is asked for (nullptr), as an Ed25519 signature
  // has 64 bytes.
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       secret.data());
  text += "signature " + HexOf(signature.data(), signature.size()) + "\n";
  return text;
}

void WipeSecret(SecretKey& secret_key) { sodium_memzero(secret_key.data(), secret_key.size()); }

// Overwrites both arrays; the secret stays in the caller's until WipeSecret clears it.
void MakeKeyPair(PublicKey& public_key, SecretKey& secret_key) {
  StartSodium();
  crypto_sign_keypair(public_key.data(), secret_key.data());
}

}  // namespace zb
