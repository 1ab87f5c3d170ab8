// The word draw in a scratch folder: which lines can come back, upper-casing, the DOS line
// rules, big lists, that it writes nothing, the stops, and the draw through the word
// table: the words the whole expansion gives for the same random numbers, and never from
// a table that does not belong to the list.
#include "game/word_draw.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "door/catalogue.hpp"
#include "expand/splay_decoder.hpp"
#include "expand/splay_encoder.hpp"
#include "expand/word_list_format.hpp"
#include "game/word_table.hpp"
#include "platform/cp437.hpp"
#include "platform/finnish_case.hpp"
#include "platform/program_exit.hpp"
#include "support/english_texts.hpp"
#include "support/fakes.hpp"
#include "support/faulty_files.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

class WordDrawTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the generator is seeded from a finished clock.
  WordDrawTest() {
    fixture.Remote();
    WordDrawSetup(random, fixture.clock);
  }

  void WriteList(std::string_view plain) { WriteFile("zorbeln.dat", PackWordListFile(plain)); }

  // The table of the list now in zorbeln.dat, a point every `interval` bytes of text.
  static void WriteTable(std::uint32_t interval = kWordTableInterval) {
    struct stat st {};
    ASSERT_EQ(::stat("zorbeln.dat", &st), 0);
    WordTable table;
    ASSERT_EQ(BuildWordTable(ReadFile("zorbeln.dat"), st, table, interval), TableBuild::kBuilt);
    WriteFile("zorbeln.idx", WordTableBytes(table));
  }

  // `count` draws from a generator seeded with `seed`; `bytes_read` gets what they read.
  std::vector<std::string> Draws(std::uint64_t seed, int count, std::size_t* bytes_read = nullptr) {
    Random seeded(seed);
    FaultyFiles files;
    FilesOverride use(files);
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) words.push_back(DrawWord(fixture.door, seeded));
    if (bytes_read != nullptr) *bytes_read = files.bytes_read;
    return words;
  }

  // `count` draws as a draw that expands the whole list into a text file does them, from a
  // generator seeded with `seed`: the text's lines counted (a CR ends one, an LF right
  // after it belongs to that end, a Ctrl-Z ends the text, at least one line), a line
  // number from 1 to the count, that line taken when it has 2 to 40 characters, else
  // another number.
  static std::vector<std::string> ExpandedDraws(std::uint64_t seed, int count) {
    std::string text;
    EXPECT_EQ(ExpandCodeStream(ReadFile("zorbeln.dat").substr(17), text), DecodeEnd::kEndCode);
    text = text.substr(0, text.find('\x1A'));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t cr = text.find('\r', at);
      lines.push_back(text.substr(at, cr == std::string::npos ? std::string::npos : cr - at));
      if (cr == std::string::npos) break;
      at = cr + 1 + (cr + 1 < text.size() && text[cr + 1] == '\n' ? 1 : 0);
    }
    if (lines.empty()) lines.emplace_back();
    Random seeded(seed);
    std::vector<std::string> words;
    while (words.size() < static_cast<std::size_t>(count)) {
      const std::string& line = lines[std::uniform_int_distribution<std::uint64_t>(1, lines.size())(seeded) - 1];
      if (line.size() >= 2 && line.size() <= 40) words.push_back(FinnishUpper(line));
    }
    return words;
  }

  // Runs one draw; the stop's exit code goes to `code` (left at -1 when the draw returned).
  std::string Draw(int& code) {
    // Callers start with code at 0, so a later -1 shows that the draw ran and returned normally.
    code = -1;
    try {
      return DrawWord(fixture.door, random);
    } catch (const ProgramExit& stop) {
      // A stop falls through to the empty string below, so the word means something only when code
      // is still -1.
      code = stop.code;
    }
    return {};
  }

  // Declared first, so the folder exists before the door and the generator and is removed after
  // them.
  TempFolder folder;
  DoorFixture fixture;
  Random random;
};

struct ListCase {
  const char* label;
  std::string list;  // CP437
  // Used in two ways: no draw may fall outside this set, and together the draws must cover it.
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
      // The list is decoded in blocks of 16,384 bytes.
      {"CR LF across a block edge", std::string(16383, 'z') + "\r\nkissa", {"KISSA"}},
      {"Ctrl-Z in a later block", std::string(20000, 'z') + "\r\nkissa\r\n\x1A" + "koira\r\n", {"KISSA"}},
  };
  for (const auto& c : cases) {
    WriteList(c.list);
    std::set<std::string> seen;
    // Sixty draws make a missed line very unlikely: with three equally likely lines, the chance of
    // missing one is about 3 * (2/3)^60, below one in a billion.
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
  // Each filler line has one character, below the minimum of two, so the first acceptable line is
  // number 65,537.
  for (int i = 0; i < 65536; ++i) list += "x\r\n";
  std::set<std::string> tail;
  for (int i = 0; i < 3000; ++i) {
    std::string word = "w";
    word += std::to_string(i);
    list += word + "\r\n";
    // Draws come back in capitals, so the set holds W0 to W2999. Even "w0" has the two characters
    // a line needs.
    tail.insert(FinnishUpper(word));
  }
  WriteList(list);
  // Three draws cannot cover 3,000 words, so only membership is checked. Any filler line or stop
  // would fail at once.
  for (int i = 0; i < 3; ++i) {
    int code = 0;
    const std::string word = Draw(code);
    ASSERT_EQ(code, -1);
    EXPECT_TRUE(tail.count(word)) << word;
  }
}

// The word comes back in the capitals of the door's language: a letter the language
// has is upper-cased its way, any other character stays as it is.
TEST_F(WordDrawTest, TheLanguageUpperCasesTheWord) {
  std::vector<CatalogueProblem> problems;
  const Catalogue german = Catalogue::FromPo(
      "msgctxt \"letters\"\nmsgid \"ABCDEFGHIJKLMNOPQRSTUVWXYZÄÅÖ\"\n"
      "msgstr \"ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜ\"\n\n"
      "msgctxt \"lower-case letters\"\nmsgid \"abcdefghijklmnopqrstuvwxyzäåö\"\n"
      "msgstr \"abcdefghijklmnopqrstuvwxyzäöü\"\n",
      problems);
  const struct {
    const char* language;
    Catalogue texts;
    const char* drawn;  // UTF-8
  } cases[] = {
      {"Finnish", Catalogue(), "MüLL ÅSÄ"},
      {"German", german, "MÜLL åSÄ"},
      {"English", EnglishTexts(), "MüLL åSä"},
  };
  WriteList(Cp437("müll åsä\r\n"));
  for (const auto& c : cases) {
    fixture.door.texts = c.texts;
    int code = 0;
    EXPECT_EQ(Draw(code), Cp437(c.drawn)) << c.language;
    EXPECT_EQ(code, -1) << c.language;
  }
}

// The draw reads the list and writes nothing: it works on a full disk, makes no file, and
// leaves a temporary copy an earlier version's node may still be using as it is.
TEST_F(WordDrawTest, WritesNothing) {
  const std::string other_node = Utf8FromCp437("$$_zorbe.\xDB\xB2\xB1.Ab12Cd");
  WriteFile(other_node, "another node's words\r\n");
  WriteList("kissa\r\nkoira\r\n");
  FaultyFiles files;
  files.room = 0;
  int code = 0;
  std::string word;
  {
    FilesOverride use(files);
    word = Draw(code);
  }
  ASSERT_EQ(code, -1);
  EXPECT_TRUE(word == "KISSA" || word == "KOIRA") << word;
  EXPECT_EQ(files.created, std::vector<std::string>{});
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{other_node, "zorbeln.dat"}));
  EXPECT_EQ(ReadFile(other_node), "another node's words\r\n");
}

struct StopCase {
  const char* label;
  std::string file;  // the whole zorbeln.dat, or empty for none
  int code;
  // Null skips the screen check for that case.
  const char* message;
};

TEST_F(WordDrawTest, StopsLeaveNoFile) {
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

// A word list that is no plain file stops the draw at once with access denied, never
// waiting in the open of a FIFO nor reading a device; a list larger than any zorbeln-pack
// writes (here a good one grown sparse past the maximum) is no word list, and is not
// read through.
TEST_F(WordDrawTest, AListThatIsNoPlainFileOrTooLargeStopsAtOnce) {
  struct Case {
    const char* label;
    std::function<void()> make;
    int code;
    const char* shown;  // on the caller's screen, or nullptr
  };
  const Case cases[] = {
      {"FIFO", [] { ASSERT_EQ(::mkfifo("zorbeln.dat", 0600), 0); }, 5, nullptr},
      {"link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", "zorbeln.dat"); }, 5, nullptr},
      {"folder", [] { std::filesystem::create_directory("zorbeln.dat"); }, 5, nullptr},
      {"past the maximum",
       [] {
         WriteFile("zorbeln.dat", PackWordListFile("kissa\r\nkoira\r\n"));
         std::filesystem::resize_file("zorbeln.dat", kWordListMostBytes + 1);
       },
       1, "Unrecognized file format."},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("zorbeln.dat");
    c.make();
    DoorFixture f;
    f.Remote();
    FaultyFiles files;
    int code = -1;
    {
      FilesOverride use(files);
      try {
        DrawWord(f.door, random);
      } catch (const ProgramExit& stop) {
        code = stop.code;
      }
    }
    EXPECT_EQ(code, c.code) << c.label;
    if (c.shown != nullptr) {
      EXPECT_NE(f.ScreenText().find(c.shown), std::string::npos) << c.label;
    }
    EXPECT_LT(files.bytes_read, 4096u) << c.label << ": the list was read";
  }
}

// Lines that straddle points, CR LF split by a point, Ctrl-Z, lone LFs: the streaming draw,
// and the table with points every few bytes, must give the very lines the whole
// expansion gives.
TEST_F(WordDrawTest, TheTableGivesTheSameWordsForTheSameRandomNumbers) {
  std::string many;
  for (int i = 0; i < 3000; ++i) many += (i % 7 == 0 ? "x" : "sana" + std::to_string(i)) + (i % 5 ? "\r\n" : "\r");
  const std::string lists[] = {
      "\r\nx\r\n" + std::string(41, 'q') + "\r\nkissa\r\n" + std::string(300, 'z') + "\r\ny",
      "kissa\rkoira\r\nhiiri\r\n\nab\r\n\r\n",
      "ab\r\ncd\r\nef\r\ngh\r\nij\r\nkl\r\n",
      std::string(100, 'x') + "\r\nkissa\r\n" + std::string(50, 'y') + "\r\nkoira",
      std::string("kissa\r\nkoira\r\n\x1A") + "roska\r\nmuuta\r\n",
      "ab\ncd\n\r\nef\r\n",
      many,
  };
  for (const std::string& list : lists) {
    WriteList(list);
    std::filesystem::remove("zorbeln.idx");
    const std::vector<std::string> streamed = Draws(12345, 24);
    EXPECT_EQ(streamed, ExpandedDraws(12345, 24)) << "list of " << list.size() << " bytes, streamed";
    for (const std::uint32_t interval : {1u, 3u, 7u, 64u, 16384u}) {
      if (interval < 64 && list.size() > 1000) continue;  // a point every few bytes of a long list: a big table
      SCOPED_TRACE("list of " + std::to_string(list.size()) + " bytes, a point every " + std::to_string(interval));
      WriteTable(interval);
      EXPECT_EQ(Draws(12345, 24), streamed);
    }
  }
  // A list long enough that the streaming draw keeps points of its own (every 256 KB).
  std::string big;
  for (int i = 0; big.size() < 300 * 1024; ++i) big += "sana" + std::to_string(i * 7919 % 100000) + "\r\n";
  WriteList(big);
  std::filesystem::remove("zorbeln.idx");
  const std::vector<std::string> streamed = Draws(4242, 6);
  EXPECT_EQ(streamed, ExpandedDraws(4242, 6));
  WriteTable();
  EXPECT_EQ(Draws(4242, 6), streamed);
}

// Without expanding the list: a table that belongs to it is read from where the line is.
// A table that does not belong, or a damaged one, is never drawn from.
TEST_F(WordDrawTest, ATableOnlyServesTheListItBelongsTo) {
  std::string plain;
  const char* syllables[] = {"ka", "ki", "ko", "sa", "si", "ta", "te", "lo", "pu", "mi"};
  constexpr int kDraws = 4;
  for (int i = 0; i < 16000; ++i) {
    std::string word = syllables[i % 10];
    word += syllables[(i / 10) % 10];
    word += syllables[(i / 100) % 10];
    plain += word + "\r\n";
  }
  // The same text with a and e swapped packs into exactly as many bytes.
  std::string other = plain;
  for (char& c : other) c = c == 'a' ? 'e' : (c == 'e' ? 'a' : c);
  auto words_of = [](const std::string& text) {
    std::set<std::string> words;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
      words.insert(FinnishUpper(text.substr(at, text.find('\r', at) - at)));
    return words;
  };
  const std::string packed = PackWordListFile(plain), packed_other = PackWordListFile(other);
  ASSERT_EQ(packed.size(), packed_other.size());
  const std::size_t list_size = packed.size();

  auto set_time = [](long seconds) {
    const struct timespec times[2] = {{seconds, 5}, {seconds, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "zorbeln.dat", times, 0), 0);
  };
  auto flip = [](std::size_t at) {
    std::string table = ReadFile("zorbeln.idx");
    table[at] = static_cast<char>(table[at] ^ 1);
    WriteFile("zorbeln.idx", table);
  };
  // same: the words a whole expansion gives for the same random numbers; expanded: how
  // many draws expanded the list rather than read a point's stretch.
  enum Expanded { kNone, kEvery, kSome };
  const struct {
    const char* label;
    std::function<void()> spoil;
    bool same;
    Expanded expanded;
  } cases[] = {
      {"fresh", [] {}, true, kNone},
      {"the list's time changed, its bytes the same", [&] { set_time(2000000000); }, true, kNone},
      {"another list of the same size and another time",
       [&] {
         WriteFile("zorbeln.dat", packed_other);
         set_time(2000000000);
       },
       true, kEvery},
      // Size and time as recorded, the list trusted by them: its stretches are still
      // checked, here the one stretch of a table with a single point, whose last byte's
      // spare bits changed (they carry no meaning, so the words stay the same).
      {"a stretch changed under the same size and time",
       [&] {
         WriteTable(1u << 30);
         std::string list = ReadFile("zorbeln.dat");
         list.back() = static_cast<char>(list.back() ^ 0x80);
         std::string before, after;
         ASSERT_EQ(ExpandCodeStream(ReadFile("zorbeln.dat").substr(17), before), DecodeEnd::kEndCode);
         ASSERT_EQ(ExpandCodeStream(list.substr(17), after), DecodeEnd::kEndCode);
         ASSERT_EQ(after, before) << "the bit changed has a meaning";
         WriteFile("zorbeln.dat", list);
         set_time(1700000000);
       },
       false, kEvery},
      {"header damaged", [&] { flip(50); }, true, kEvery},
      {"line starts damaged", [&] { flip(90); }, true, kEvery},
      {"cut short", [] { WriteFile("zorbeln.idx", ReadFile("zorbeln.idx").substr(0, 200)); }, true, kEvery},
      {"a folder",
       [] {
         std::filesystem::remove("zorbeln.idx");
         std::filesystem::create_directory("zorbeln.idx");
       },
       true, kEvery},
      // Nobody writes to it: an open that waited for a writer would hold the draw for good.
      {"a FIFO",
       [] {
         std::filesystem::remove("zorbeln.idx");
         ASSERT_EQ(::mkfifo("zorbeln.idx", 0600), 0);
       },
       true, kEvery},
      // Only the draws that need the damaged point fall back.
      {"a point damaged", [&] { flip(ReadFile("zorbeln.idx").size() - 500); }, false, kSome},
  };
  struct ListFacts {
    std::set<std::string> words;
    std::vector<std::string> streamed;
  };
  std::map<std::string, ListFacts> by_list;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all("zorbeln.idx");
    WriteFile("zorbeln.dat", packed);
    set_time(1700000000);
    WriteTable();
    c.spoil();
    // Most cases leave the list as it was: its words and its draws without a table are
    // worked out once per list (expanding it is the slow part under the sanitizers).
    const std::string list = ReadFile("zorbeln.dat");
    if (!by_list.count(list)) {
      std::string text;
      ASSERT_EQ(ExpandCodeStream(list.substr(17), text), DecodeEnd::kEndCode);
      std::filesystem::rename("zorbeln.idx", "aside");
      by_list[list] = {words_of(text), Draws(777, kDraws)};
      std::filesystem::rename("aside", "zorbeln.idx");
    }
    const std::set<std::string>& words = by_list[list].words;
    const std::vector<std::string>& streamed = by_list[list].streamed;
    std::size_t read = 0;
    const std::vector<std::string> drawn = Draws(777, kDraws, &read);
    for (const std::string& word : drawn) EXPECT_TRUE(words.count(word)) << word;
    if (c.same) {
      EXPECT_EQ(drawn, streamed);
    }
    if (c.expanded == kEvery) {
      EXPECT_GE(read, kDraws * list_size) << "a table was drawn from";
    } else if (c.expanded == kSome) {
      EXPECT_LT(read, kDraws * list_size) << "every draw expanded the list";
    } else {
      // A stretch or two a draw, and one hash of the whole list when its time differs.
      EXPECT_LT(read, (kDraws + 2) * list_size / 2) << "the list was expanded";
    }
  }
}

TEST_F(WordDrawTest, SetupSeedsTheGeneratorFromTheClock) {
  fixture.clock.seed = 987654321;
  // The fixture's own generator was seeded in the constructor, before this seed was set, so a new
  // one is needed.
  Random seeded;
  WordDrawSetup(seeded, fixture.clock);
  Random expected(987654321);
  EXPECT_EQ(seeded(), expected());
}

}  // namespace
}  // namespace zb::test
