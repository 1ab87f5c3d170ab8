// The boards file zorbeln.brd: the boards whose gates may bring callers over rlogin, each
// with the hash of its secret. Plain text, one board a line, fields apart by spaces:
//
//   TAG STATE MINUTES SECRET NAME
//   SYN on 60 $b2$24$<salt>$<hash> Kalevan Kaupunki BBS
//
//   TAG      1-8 of A-Z and 0-9; the caller's name in the register is "[TAG]alias"
//   STATE    on or off (a board switched off is turned away)
//   MINUTES  the minutes of one visit, 1-1440
//   SECRET   "$b2$" length "$" salt "$" hash: BLAKE2b-256 keyed with the 16-byte salt of
//            the secret (hex); the length says how long the secret was. A secret is made
//            by the system's random source and is long (kBoardSecretLength characters),
//            so one fast keyed hash is enough: nobody can guess it, and the hash is
//            checked at every connection of up to hundreds at once.
//   NAME     the rest of the line, UTF-8, at most 30 characters
//
// A "#" line is a comment, a blank line nothing; both are kept when a tool rewrites the
// file. The file holds no secret, only hashes, yet it is kept to its owner (mode 0600,
// 0640 when the BBS's group must read it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

inline constexpr const char* kBoardsFileName = "zorbeln.brd";
// The most of the file that is read; a door server's boards fit many times over.
inline constexpr std::size_t kMostBoardsFile = 1 << 20;
inline constexpr std::size_t kBoardTagMost = 8;
inline constexpr std::size_t kBoardNameMost = 30;
inline constexpr int kBoardMinutesMost = 1440;
inline constexpr int kBoardMinutesDefault = 60;
// The length of a new secret, and the least a secret may have.
inline constexpr std::size_t kBoardSecretLength = 24;
inline constexpr std::size_t kBoardSecretLeast = 16;

struct Board {
  std::string tag;
  bool enabled = true;
  int minutes = kBoardMinutesDefault;
  std::string secret_hash;
  std::string name;  // UTF-8
};

struct BoardsFile {
  std::vector<Board> boards;
  // The comment and blank lines, each before the board of the same index (the last one
  // before the end of the file), so that a rewrite keeps them in place.
  std::vector<std::vector<std::string>> comments_before;
  // "line N: ..." for each line that is not a board; such a line is left out.
  std::vector<std::string> problems;

  const Board* Find(std::string_view tag) const;
  Board* Find(std::string_view tag);
};

BoardsFile ParseBoards(std::string_view text);
std::string FormatBoards(const BoardsFile& file);

// The tag in its stored form (upper case), or nullopt when it is not 1-8 of A-Z, a-z, 0-9.
std::optional<std::string> BoardTag(std::string_view text);

// A new secret: kBoardSecretLength characters of A-Z a-z 0-9 _ - from the system's random
// source.
std::string NewBoardSecret();
// The SECRET field for `secret`, with a new random salt.
std::string HashBoardSecret(std::string_view secret);
// True when `secret` is the one `hash` was made of; the compare takes the same time
// wherever the two differ. False for a field that is no hash of this form.
bool BoardSecretMatches(std::string_view hash, std::string_view secret);

enum class SecretHashState { kGood, kEmpty, kWeak, kNotAHash };
// What a SECRET field says of its secret: none, shorter than kBoardSecretLeast, or no
// hash of this form (a secret typed into the file in the clear, for one).
SecretHashState JudgeSecretHash(std::string_view hash);

}  // namespace zb
