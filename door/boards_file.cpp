// The boards file's lines, and the secrets: made, hashed and compared with libsodium.
#include "door/boards_file.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/sodium_start.hpp"

namespace zb {
namespace {

// Reads the boards file into boards, comment lines and problems, writes it back, and makes and
// checks the secret field each board carries. ParseBoards cuts each line with Words and keeps a
// line as a board only when its fields pass; FormatBoards walks the result in the same order to
// rebuild the text. HashBoardSecret writes the secret field, and SplitHash takes it apart for both
// BoardSecretMatches and JudgeSecretHash, so the writer and that reader must change together.
// ParseBoards stores the field unchecked, so a bad hash shows only when one of those two looks at
// it.
constexpr std::string_view kHashScheme = "$b2$";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr std::string_view kSecretAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
constexpr std::size_t kMostLineLength = 1024;

// Takes up to `most` words parted by spaces and leaves the remainder, trimmed at both ends, in
// `rest`. Spaces inside the remainder stay: "SYN on 60 x  My  BBS " gives four words and "My
// BBS". Tabs do not part words. The views point into `line`, so its text must outlive them.
std::vector<std::string_view> Words(std::string_view line, std::size_t most, std::string_view& rest) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (words.size() < most) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  // When the line ran out before `most` words, `at` is npos; the line's size stands in for it and
  // `rest` comes out empty.
  const std::size_t name_at = at == std::string_view::npos ? line.size() : line.find_first_not_of(' ', at);
  rest = name_at == std::string_view::npos ? std::string_view() : line.substr(name_at);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return words;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the name limit is in
// characters: "Pöytä" is 7 bytes but counts 5.
std::size_t Utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The whole text must be the number: "60x" stops short of the end and fails, as does an empty
// text. `value` may already be overwritten when the range check fails, so use it only after true.
bool ParseInt(std::string_view text, int least, int most, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= least && value <= most;
}

struct HashParts {
  std::size_t length = 0;
  std::array<unsigned char, kSaltBytes> salt{};
  std::array<unsigned char, kHashBytes> hash{};
};

// The length is checked first, so a field that is too short or too long is refused before anything
// is written to `out`; sodium_hex2bin then refuses any character that is not hex.
bool FromHex(std::string_view hex, unsigned char* out, std::size_t size) {
  std::size_t got = 0;
  return hex.size() == size * 2 && sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &got, nullptr) == 0 &&
         got == size;
}

// Expects the scheme, then length$salt$hash, with exactly 32 hex digits of salt and 64 of hash. A
// further '$' would fall inside the hash part and fail as hex.
std::optional<HashParts> SplitHash(std::string_view field) {
  if (!field.starts_with(kHashScheme)) return std::nullopt;
  field.remove_prefix(kHashScheme.size());
  const std::size_t first = field.find('$');
  // With no first '$', `second` becomes npos too, so the one test below covers both missing
  // separators.
  const std::size_t second = first == std::string_view::npos ? first : field.find('$', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  HashParts parts;
  int length = 0;
  if (!ParseInt(field.substr(0, first), 0, 4096, length)) return std::nullopt;
  parts.length = static_cast<std::size_t>(length);
  if (!FromHex(field.substr(first + 1, second - first - 1), parts.salt.data(), kSaltBytes)) return std::nullopt;
  if (!FromHex(field.substr(second + 1), parts.hash.data(), kHashBytes)) return std::nullopt;
  return parts;
}

// The salt goes in as BLAKE2b's key, so the same secret gives the same hash only under the same
// salt.
std::array<unsigned char, kHashBytes> KeyedHash(std::string_view secret,
                                                const std::array<unsigned char, kSaltBytes>& salt) {
  std::array<unsigned char, kHashBytes> out{};
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                     salt.data(), salt.size());
  return out;
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex also writes a closing NUL, hence one extra byte, dropped again below: a 16-byte
  // salt needs 33 bytes and gives 32 digits.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

}  // namespace

// The tag is brought to its stored form first, so "syn" finds "SYN". ParseBoards does not refuse a
// repeated tag; the first board in the file wins. The pointer goes into `boards` and is lost when
// that vector grows.
const Board* BoardsFile::Find(std::string_view tag) const {
  const std::optional<std::string> wanted = BoardTag(tag);
  if (!wanted) return nullptr;
  for (const Board& board : boards)
    if (board.tag == *wanted) return &board;
  return nullptr;
}

Board* BoardsFile::Find(std::string_view tag) {
  return const_cast<Board*>(static_cast<const BoardsFile&>(*this).Find(tag));
}

std::optional<std::string> BoardTag(std::string_view text) {
  if (text.empty() || text.size() > kBoardTagMost) return std::nullopt;
  std::string tag;
  for (const char c : text) {
    if (c >= 'a' && c <= 'z') {
      tag += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      tag += c;
    } else {
      return std::nullopt;
    }
  }
  return tag;
}

BoardsFile ParseBoards(std::string_view text) {
  BoardsFile file;
  std::vector<std::string> comments;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may have no line feed; `end` is then the size, and the cap keeps remove_prefix
    // within the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Comment and blank lines count too, so the number in a problem matches the one an editor
    // shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.size() > kMostLineLength) {
      file.problems.push_back(where + "longer than " + std::to_string(kMostLineLength) + " bytes");
      continue;
    }
    // Only a '#' in the first column makes a comment; with a space before it the line is read as a
    // board.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) {
      comments.emplace_back(line);
      continue;
    }
    std::string_view name;
    const std::vector<std::string_view> words = Words(line, 4, name);
    Board board;
    const std::optional<std::string> tag = words.empty() ? std::nullopt : BoardTag(words[0]);
    // The word count must be tested first: the branches after it index words[0] to words[3].
    if (words.size() < 4 || name.empty()) {
      file.problems.push_back(where + "expected TAG on|off MINUTES SECRET NAME");
    } else if (!tag) {
      file.problems.push_back(where + "the tag \"" + std::string(words[0]) + "\" is not 1-8 of A-Z and 0-9");
    } else if (words[1] != "on" && words[1] != "off") {
      file.problems.push_back(where + "the state must be on or off");
    } else if (!ParseInt(words[2], 1, kBoardMinutesMost, board.minutes)) {
      file.problems.push_back(where + "the minutes must be 1-" + std::to_string(kBoardMinutesMost));
    } else if (Utf8Length(name) > kBoardNameMost) {
      file.problems.push_back(where + "the name is longer than " + std::to_string(kBoardNameMost) + " characters");
    } else {
      board.tag = *tag;
      board.enabled = words[1] == "on";
      board.secret_hash = std::string(words[3]);
      board.name = std::string(name);
      file.boards.push_back(std::move(board));
      // Pushed together with the board, which keeps the two vectors in step by index.
      file.comments_before.push_back(std::move(comments));
      comments.clear();
      continue;
    }
    // A line that is no board is kept as it was, so a rewrite loses nothing.
    comments.emplace_back(line);
  }
  // The lines after the last board get a group of their own, so comments_before is one longer than
  // boards, even for an empty text.
  file.comments_before.push_back(std::move(comments));
  return file;
}

std::string FormatBoards(const BoardsFile& file) {
  std::string out;
  const auto comments = [&](std::size_t i) {
    // The bound lets `file` hold fewer comment groups than boards.
    if (i < file.comments_before.size())
      for (const std::string& line : file.comments_before[i]) out += line + "\n";
  };
  for (std::size_t i = 0; i < file.boards.size(); ++i) {
    comments(i);
    const Board& b = file.boards[i];
    // The "-" holds the secret's place. Without it the line would have one word fewer, and the
    // first word of the name would be read back as the secret.
    out += b.tag + (b.enabled ? " on " : " off ") + std::to_string(b.minutes) + " " +
           (b.secret_hash.empty() ? "-" : b.secret_hash) + " " + b.name + "\n";
  }
  comments(file.boards.size());
  return out;
}

// randombytes_uniform picks each of the 64 characters with equal chance, 6 bits apiece, so 24
// characters carry 144 random bits. StartSodium comes first because libsodium must be initialised
// before use.
std::string NewBoardSecret() {
  StartSodium();
  std::string secret;
  for (std::size_t i = 0; i < kBoardSecretLength; ++i)
    secret += kSecretAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kSecretAlphabet.size()))];
  return secret;
}

// The salt is new on each call, so hashing one secret twice gives two different fields; check a
// secret with BoardSecretMatches, never by comparing fields.
std::string HashBoardSecret(std::string_view secret) {
  StartSodium();
  std::array<unsigned char, kSaltBytes> salt{};
  randombytes_buf(salt.data(), salt.size());
  std::array<unsigned char, kHashBytes> hash = KeyedHash(secret, salt);
  std::string field = std::string(kHashScheme) + std::to_string(secret.size()) + "$" + Hex(salt.data(), salt.size()) +
                      "$" + Hex(hash.data(), hash.size());
  sodium_memzero(hash.data(), hash.size());
  return field;
}

// Hashes the given secret with the stored salt and compares the results. The stored length plays
// no part here, and an empty secret matches a hash made of one, which is why AdmitBoardCaller
// refuses an empty secret itself.
bool BoardSecretMatches(std::string_view hash, std::string_view secret) {
  StartSodium();
  const std::optional<HashParts> parts = SplitHash(hash);
  if (!parts) return false;
  std::array<unsigned char, kHashBytes> given = KeyedHash(secret, parts->salt);
  const bool same = sodium_memcmp(given.data(), parts->hash.data(), kHashBytes) == 0;
  sodium_memzero(given.data(), given.size());
  return same;
}

// Goes by the length written in the field, since the hash cannot tell it: 0 is empty, 15 weak, 16
// good. "-" counts as empty because FormatBoards writes it for a board without a hash.
SecretHashState JudgeSecretHash(std::string_view hash) {
  if (hash.empty() || hash == "-") return SecretHashState::kEmpty;
  const std::optional<HashParts> parts = SplitHash(hash);
  if (!parts) return SecretHashState::kNotAHash;
  if (parts->length == 0) return SecretHashState::kEmpty;
  return parts->length < kBoardSecretLeast ? SecretHashState::kWeak : SecretHashState::kGood;
}

}  // namespace zb
