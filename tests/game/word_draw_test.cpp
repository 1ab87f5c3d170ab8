// The word draw in a scratch folder: which lines can come back, upper-casing, the DOS line
// rules, big lists, the temporary file's life, and the stops.
#include "game/word_draw.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "expand/splay_encoder.hpp"
#include "platform/cp437.hpp"
#include "platform/finnish_case.hpp"
#include "platform/program_exit.hpp"
#include "support/fakes.hpp"
#include "support/faulty_files.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

class WordDrawTest : public ::testing::Test {
 protected:
  WordDrawTest() {
    fixture.Remote();
    WordDrawSetup(random, fixture.clock);
  }

  void WriteList(std::string_view plain) { WriteFile("zorbeln.dat", PackWordListFile(plain)); }

  // Runs one draw; the stop's exit code goes to `code` (left at -1 when the draw returned).
  std::string Draw(int& code) {
    code = -1;
    try {
      return DrawWord(fixture.door, random);
    } catch (const ProgramExit& stop) {
      code = stop.code;
    }
    return {};
  }

  TempFolder folder;
  DoorFixture fixture;
  Random random;
};

struct ListCase {
  const char* label;
  std::string list;  // CP437
  std::set<std::string> possible;
};

TEST_F(WordDrawTest, OnlyLinesOfTwoToFortyCharactersComeBackInCapitals) {
  const std::string forty(40, 'k'), forty_one(41, 'q'), long_line(300, 'z');
  const ListCase cases[] = {
      {"one good line among bad ones", "\r\nx\r\n" + forty_one + "\r\nkissa\r\n" + long_line + "\r\ny", {"KISSA"}},
      {"two and forty characters are the limits",
       "a\r\nab\r\n" + forty + "\r\n" + forty_one + "\r\n",
       {"AB", std::string(40, 'K')}},
      {"Finnish letters upper-cased, others kept",
       Cp437("p\u00e4\u00e4ryn\u00e5\u00f6") + "\r\n" + Cp437("kaf\u00e9") + "\r\n",
       {Cp437("P\u00c4\u00c4RYN\u00c5\u00d6"), Cp437("KAF\u00e9")}},
      {"spaces and hyphens are part of a line", "hyv\x84 p\x84iv\x84\r\nx-ray\r\n", {"HYV\x8E P\x8EIV\x8E", "X-RAY"}},
      {"capitals stay", Cp437("\u00c4ITI") + "\r\n", {Cp437("\u00c4ITI")}},
      {"CR alone ends a line, LF after CR belongs to it", "kissa\rkoira\r\nhiiri\r\n", {"KISSA", "KOIRA", "HIIRI"}},
      {"nothing after a Ctrl-Z", "kissa\r\n\x1Akoira\r\n", {"KISSA"}},
      {"a lone LF is part of the line", "ab\ncd\n", {"AB\nCD\n"}},
      {"a line of 300 is cut to 255 and never drawn", long_line + "\r\nok", {"OK"}},
      // The temporary file is read in blocks of 16,384 bytes.
      {"CR LF across a block edge", std::string(16383, 'z') + "\r\nkissa", {"KISSA"}},
      {"Ctrl-Z in a later block", std::string(20000, 'z') + "\r\nkissa\r\n\x1A" + "koira\r\n", {"KISSA"}},
  };
  for (const auto& c : cases) {
    WriteList(c.list);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
      int code = 0;
      const std::string word = Draw(code);
      ASSERT_EQ(code, -1) << c.label;
      ASSERT_TRUE(c.possible.count(word)) << c.label << ": drew " << Hex(word);
      seen.insert(word);
    }
    EXPECT_EQ(seen, c.possible) << c.label << ": every acceptable line can be drawn";
  }
}

TEST_F(WordDrawTest, ListsLongerThan65535LinesWork) {
  // Only lines past 65,536 are acceptable: a 16-bit line count would never reach them.
  std::string list;
  for (int i = 0; i < 65536; ++i) list += "x\r\n";
  std::set<std::string> tail;
  for (int i = 0; i < 3000; ++i) {
    std::string word = "w";
    word += std::to_string(i);
    list += word + "\r\n";
    tail.insert(FinnishUpper(word));
  }
  WriteList(list);
  for (int i = 0; i < 3; ++i) {
    int code = 0;
    const std::string word = Draw(code);
    ASSERT_EQ(code, -1);
    EXPECT_TRUE(tail.count(word)) << word;
  }
}

TEST_F(WordDrawTest, TemporaryFileIsGoneAndAnotherNodesFileUntouched) {
  const std::string other_node = Utf8FromCp437("$$_zorbe.\xDB\xB2\xB1");
  WriteFile(other_node, "another node's words\r\n");
  WriteList("kissa\r\nkoira\r\n");
  int code = 0;
  Draw(code);
  ASSERT_EQ(code, -1);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{other_node, "zorbeln.dat"}));
  EXPECT_EQ(ReadFile(other_node), "another node's words\r\n");
}

// Anyone who may write the door folder could put a link in place of the temporary file
// while the draw runs; the draw must neither write nor truncate what it points at.
TEST_F(WordDrawTest, ALinkSwappedInForTheTemporaryFileIsNeverFollowed) {
  WriteFile("victim", "a file outside the door's reach");
  WriteList("kissa\r\n");
  FaultyFiles files;
  files.after_create = [](const std::string& path) {
    std::filesystem::remove(path);
    std::filesystem::create_symlink("victim", path);
  };
  int code = 0;
  std::string word;
  {
    FilesOverride use(files);
    word = Draw(code);
  }
  ASSERT_EQ(code, -1);
  EXPECT_EQ(word, "KISSA");
  EXPECT_EQ(ReadFile("victim"), "a file outside the door's reach");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"victim", "zorbeln.dat"}));
}

struct StopCase {
  const char* label;
  std::string file;  // the whole zorbeln.dat, or empty for none
  int code;
  const char* message;
};

TEST_F(WordDrawTest, StopsLeaveNoTemporaryFile) {
  std::string lone_lf_list;
  for (int i = 0; i < 10; ++i) lone_lf_list += "kissa\n";
  std::string bad_signature = PackWordListFile("kissa\r\n");
  bad_signature[0] = 'X';
  const StopCase cases[] = {
      {"empty list", PackWordListFile(""), 1, "no word of 2 to 40 characters"},
      {"only short and long lines", PackWordListFile("x\r\n\r\n" + std::string(41, 'a') + "\r\n"), 1,
       "no word of 2 to 40 characters"},
      {"lone LF line ends make one long line", PackWordListFile(lone_lf_list), 1, "no word of 2 to 40 characters"},
      {"wrong signature", bad_signature, 1, "Unrecognized file format."},
      {"cut-off list", PackWordListFile("kissa\r\nkoira\r\n").substr(0, 20), 1, "Unrecognized file format."},
      {"no word list", "", 2, nullptr},
  };
  for (const auto& c : cases) {
    DoorFixture f;
    f.Remote();
    std::filesystem::remove("zorbeln.dat");
    if (!c.file.empty()) WriteFile("zorbeln.dat", c.file);
    int code = -1;
    try {
      DrawWord(f.door, random);
    } catch (const ProgramExit& stop) {
      code = stop.code;
    }
    EXPECT_EQ(code, c.code) << c.label;
    if (c.message != nullptr) {
      EXPECT_NE(f.ScreenText().find(c.message), std::string::npos) << c.label;
    }
    EXPECT_EQ(f.line.sent, "") << c.label;
    const std::vector<std::string> left = folder.Names();
    const std::vector<std::string> expected =
        c.file.empty() ? std::vector<std::string>{} : std::vector<std::string>{"zorbeln.dat"};
    EXPECT_EQ(left, expected) << c.label;
  }
}

TEST_F(WordDrawTest, SetupSeedsTheGeneratorFromTheClock) {
  fixture.clock.seed = 987654321;
  Random seeded;
  WordDrawSetup(seeded, fixture.clock);
  Random expected(987654321);
  EXPECT_EQ(seeded(), expected());
}

}  // namespace
}  // namespace zb::test
