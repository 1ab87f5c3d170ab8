// The boards file: lines read into boards or named as problems, rewritten with comments
// and unreadable lines in place; secrets made from the random source, only their hashes
// kept, and matched exactly.
#include "door/boards_file.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zb {
namespace {

// Checks the boards file as text in and text out, and the secrets whose hashes it carries.
// ParseBoards sorts lines into boards and problems, and FormatBoards must give back the comments
// and unreadable lines in their places. The secret tests make, hash, match and judge secrets
// without any file. Because each hash has its own salt, they compare through BoardSecretMatches
// and not by equal text.
TEST(BoardsFile, ReadsBoardsAndNamesEachBadLine) {
  const std::string hash = HashBoardSecret("abcdefghijklmnopqrstuvwx");
  const std::string text =
      "# boards\n"
      "SYN on 60 " +
      hash +
      " Kalevan  Kaupunki BBS  \r\n"
      "\n"
      "my2 off 5 - Toinen\n"
      "BAD! on 60 - Name\n"
      "X maybe 60 - Name\n"
      "Y on 0 - Name\n"
      "Z on 1441 - Name\n"
      "W on 60 -\n"
      "V on 60 - " +
      std::string(31, 'n') +
      "\n"
      "U on 60 - " +
      std::string(30, 'n') +
      "\n"
      "T on 60 - Äänekosken Äänilevyt ja Öljyt!\n";
  const BoardsFile file = ParseBoards(text);
  ASSERT_EQ(file.boards.size(), 4U);
  EXPECT_EQ(file.boards[0].tag, "SYN");
  EXPECT_TRUE(file.boards[0].enabled);
  EXPECT_EQ(file.boards[0].minutes, 60);
  EXPECT_EQ(file.boards[0].secret_hash, hash);
  // The trailing spaces and the CR are gone, but the double space inside the name stays.
  EXPECT_EQ(file.boards[0].name, "Kalevan  Kaupunki BBS");
  EXPECT_EQ(file.boards[1].tag, "MY2");
  EXPECT_FALSE(file.boards[1].enabled);
  EXPECT_EQ(file.boards[1].minutes, 5);
  EXPECT_EQ(file.boards[2].tag, "U");
  EXPECT_EQ(file.boards[3].tag, "T");  // 30 characters, more bytes in UTF-8
  const std::vector<std::string> problems = {"line 5: the tag \"BAD!\" is not 1-8 of A-Z and 0-9",
                                             "line 6: the state must be on or off",
                                             "line 7: the minutes must be 1-1440",
                                             "line 8: the minutes must be 1-1440",
                                             "line 9: expected TAG on|off MINUTES SECRET NAME",
                                             "line 10: the name is longer than 30 characters"};
  EXPECT_EQ(file.problems, problems);
  // Find ignores case but wants the whole bare tag, without brackets.
  EXPECT_NE(file.Find("syn"), nullptr);
  EXPECT_EQ(file.Find("SYNX"), nullptr);
  EXPECT_EQ(file.Find("[SYN]"), nullptr);
}

TEST(BoardsFile, ARewriteKeepsCommentsAndLinesItCouldNotRead) {
  const std::string text =
      "# Zorbelin's boards\nSYN on 60 - One\n\n# the second\nBAD! x\nTWO off 9 - Two Name\n# end\n";
  BoardsFile file = ParseBoards(text);
  // Without a change the text must come back byte for byte, or each save would wear away the
  // sysop's own lines.
  EXPECT_EQ(FormatBoards(file), text);
  file.Find("TWO")->minutes = 10;
  file.boards.push_back({"NEW", true, 60, "-", "New"});
  // Each entry holds the lines before one board, and the last one those after the final board. The
  // new board therefore needs an empty entry just before the last; without it "# end" would be
  // written above NEW.
  file.comments_before.insert(file.comments_before.end() - 1, std::vector<std::string>{});
  EXPECT_EQ(
      FormatBoards(file),
      "# Zorbelin's boards\nSYN on 60 - One\n\n# the second\nBAD! x\nTWO off 10 - Two Name\nNEW on 60 - New\n# end\n");
}

TEST(BoardTag, TakesOneToEightLettersOrDigitsInUpperCase) {
  EXPECT_EQ(BoardTag("syn"), "SYN");
  EXPECT_EQ(BoardTag("A1b2C3d4"), "A1B2C3D4");
  // In turn: nothing, nine letters, a space, a hyphen, a letter outside A-Z, and a tag still in
  // its brackets.
  for (const char* bad : {"", "ABCDEFGHI", "A B", "A-B", "Ä", "[A]"}) EXPECT_EQ(BoardTag(bad), std::nullopt) << bad;
}

TEST(BoardSecret, NewSecretsAreLongOfTheirAlphabetAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string secret = NewBoardSecret();
    ASSERT_EQ(secret.size(), kBoardSecretLength);
    EXPECT_EQ(secret.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
              std::string::npos);
    seen.insert(secret);
  }
  // The set drops repeats, so 50 entries mean that no two secrets were alike.
  EXPECT_EQ(seen.size(), 50U);
}

TEST(BoardSecret, OnlyTheSecretItselfMatchesItsHash) {
  const std::string secret = "Kx9_-abcdefGHIJKLmnopqrs";
  const std::string hash = HashBoardSecret(secret);
  EXPECT_EQ(hash.find(secret), std::string::npos);
  EXPECT_NE(HashBoardSecret(secret), hash) << "each hash has its own salt";
  EXPECT_TRUE(BoardSecretMatches(hash, secret));
  // Empty, one character short, one too long, and the first letter in the other case.
  for (const std::string& other :
       std::vector<std::string>{"", "Kx9_-abcdefGHIJKLmnopqr", "Kx9_-abcdefGHIJKLmnopqrst", "kx9_-abcdefGHIJKLmnopqrs"})
    EXPECT_FALSE(BoardSecretMatches(hash, other)) << other;
  std::string tampered = hash;
  // The replacement depends on the old character, so the hash is sure to change.
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  EXPECT_FALSE(BoardSecretMatches(tampered, secret));
  // A field that is no complete hash matches nothing, not even when it holds the secret itself in
  // plain text.
  for (const std::string& field :
       std::vector<std::string>{"", "-", secret, "$b2$24$zz$zz", hash.substr(0, hash.size() - 2)})
    EXPECT_FALSE(BoardSecretMatches(field, secret)) << field;
}

// The judge sees only the stored field, so a hash alone must tell an empty or short secret from
// one of full length. A "-" counts as no secret, and plain text as no hash.
TEST(BoardSecret, JudgesWhatAHashSaysOfItsSecret) {
  EXPECT_EQ(JudgeSecretHash(HashBoardSecret(NewBoardSecret())), SecretHashState::kGood);
  EXPECT_EQ(JudgeSecretHash(HashBoardSecret("short")), SecretHashState::kWeak);
  EXPECT_EQ(JudgeSecretHash(HashBoardSecret("")), SecretHashState::kEmpty);
  EXPECT_EQ(JudgeSecretHash("-"), SecretHashState::kEmpty);
  EXPECT_EQ(JudgeSecretHash("hunter2hunter2hunter2"), SecretHashState::kNotAHash);
}

}  // namespace
}  // namespace zb
