// The best-players bulletins: golden bytes of both files and of the caller's line, the
// selection rules, the caller's own line, unnamed bulletins and file failures.
#include "game/bulletins.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/visit_state.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "support/english_texts.hpp"
#include "support/fakes.hpp"
#include "support/golden.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

namespace fs = std::filesystem;

// A set makes the comparison independent of directory order, and names keep their exact spelling,
// so bull.ans and BULL.ANS count as different entries. Subfolders are included as well.
std::set<std::string> FolderEntries() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  return names;
}

void ExpectGolden(const std::string& actual, const std::string& name) {
  ExpectMatchesGolden(actual, "game/golden/" + name);
}

// Each test runs in a fresh folder of its own.
class BulletinsTest : public ::testing::Test {
 protected:
  void SetUp() override { visit_.players.Clear(); }

  // Settings with the two bulletin names on lines 4 and 6.
  void Settings(std::string_view ansi, std::string_view plain) {
    WriteFile("zorbeln.cfg",
              "Zorbelin\r\n5\r\nANSI:\r\n" + std::string(ansi) + "\r\nPlain:\r\n" + std::string(plain) + "\r\n");
  }
  // The name is stored as CP437, one byte per letter: PITKÄNIMINEN PELAAJA NUMERO 30 is 31 bytes
  // in UTF-8 but exactly 30 in the register. The day stamp is not set here; Use below sets it.
  void Player(int slot, std::string_view name_utf8, std::int32_t score) {
    visit_.players.Add(slot, Cp437(name_utf8));
    visit_.players.SetScore(slot, score);
  }
  // Eleven players of two or more, a caller with 1 outside the ten, ties, a 30-character
  // name, an empty name and a stored lower-case name.
  void SmallRegister() {
    // Ranked, this gives slots 8, 2, 6, then 3 before 1 at five points, 12, then 9, 7, 5 at three
    // points. One place remains for the two players with 2 points: slot 11 takes it as the higher
    // slot, and slot 10 drops out together with slot 4.
    Player(1, "MATTI", 5);
    Player(2, "PITKÄNIMINEN PELAAJA NUMERO 30", 9);
    Player(3, "", 5);
    Player(4, "pekka", 1);
    Player(5, "ÖRKKI", 3);
    Player(6, "AAPO", 7);
    Player(7, "TIINA", 3);
    Player(8, "JUHA", 1234);
    Player(9, "LIISA", 3);
    Player(10, "OLLI", 2);
    Player(11, "KAISA", 2);
    Player(12, "VILLE", 4);
    visit_.caller = 4;
  }
  // Needs the settings file, the players and the caller to be in place, since the bulletin names
  // are looked up from the working folder on each run.
  void Run() { WriteBestPlayersBulletins(f_.door, visit_); }

  // The names listed in the plain bulletin, in order, blanks removed.
  std::vector<std::string> Listed(const fs::path& plain = "bull.txt") {
    // The split counts on every line, the last one too, ending in CR LF.
    const std::string text = ReadFile(plain);
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
      const auto end = text.find("\r\n", pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 2;
    }
    std::vector<std::string> names;
    // Line index 3 is the rule under the heading. Entries start right after it and end where the
    // same rule is repeated, so what follows the list is not read.
    for (std::size_t i = 4; i < lines.size() && lines[i] != lines[3]; ++i) {
      // The name field is 35 characters from offset 9 and the score starts at offset 44. The
      // blanks that pad the name are cut, so an entry reads back as "MATTI 3".
      std::string entry = lines[i].substr(9, 35);
      while (!entry.empty() && entry.back() == ' ') entry.pop_back();
      names.push_back(Utf8FromCp437(entry) + " " + lines[i].substr(44));
    }
    return names;
  }

  DoorFixture f_;
  VisitState visit_;

 private:
  TempFolder folder_;
};

// The settings spell both names in capitals while the files on disk are bull.ans and Bull.Txt. The
// exact folder listing shows that the existing files were replaced under their own spelling, with
// no second copy and no temporary file beside them.
TEST_F(BulletinsTest, SmallRegisterGoldenFilesAndCallerLine) {
  SmallRegister();
  Settings("BULL.ANS", "BULL.TXT");
  // Older, longer bulletins under another spelling: they are the files to replace.
  WriteFile("bull.ans", std::string(5000, 'x'));
  // 5000 bytes is more than a bulletin needs, so a write over the old content without cutting it
  // would leave a tail of filler and miss the golden file.
  WriteFile("Bull.Txt", std::string(5000, 'y'));
  f_.Remote('A');
  Run();
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"zorbeln.cfg", "bull.ans", "Bull.Txt"}));
  ExpectGolden(ReadFile("bull.ans"), "small_register.ans");
  ExpectGolden(ReadFile("Bull.Txt"), "small_register.txt");
  ExpectGolden(f_.line.sent, "small_register.line");
  ExpectGolden(f_.ScreenText(), "small_register.screen");
}

// The register is not empty here: a score of 0 in slot 1 is not listed because the slots above it
// are unused.
TEST_F(BulletinsTest, NoHeroesGoldenFiles) {
  Player(1, "MATTI", 0);
  visit_.caller = 1;
  Settings("bull.ans", "bull.txt");
  f_.Remote('A');
  Run();
  ExpectGolden(ReadFile("bull.ans"), "no_heroes.ans");
  ExpectGolden(ReadFile("bull.txt"), "no_heroes.txt");
  ExpectGolden(f_.line.sent, "no_heroes.line");
}

// Both bulletins and the caller's list in English, beside the Finnish goldens.
TEST_F(BulletinsTest, EnglishGoldenFilesAndCallerLine) {
  SmallRegister();
  Settings("bull.ans", "bull.txt");
  f_.door.texts = EnglishTexts();
  f_.Remote('A');
  Run();
  ExpectGolden(ReadFile("bull.ans"), "small_register_en.ans");
  ExpectGolden(ReadFile("bull.txt"), "small_register_en.txt");
  ExpectGolden(f_.line.sent, "small_register_en.line");

  // The second round reuses the fixture, and f_.line.sent still holds the first round's bytes, so
  // just the plain file is compared.
  visit_.players.Clear();
  Player(1, "MATTI", 0);
  visit_.caller = 1;
  Run();
  ExpectGolden(ReadFile("bull.txt"), "no_heroes_en.txt");
}

// Cells are counted from 1, so column 10 is the first letter of a name and column 45 the first
// digit of a score. Rank one is light grey with a bright white score, the other ranks green with a
// bright green score. Column 44, the last blank of the name field, still has the name's colour.
TEST_F(BulletinsTest, ScreenColoursOfRankOneAndTheRest) {
  SmallRegister();
  Settings("bull.ans", "bull.txt");
  Run();
  // Row 1 heading, row 2 rule, rows 3-12 the ten, row 13 the caller's line.
  const struct {
    int column, row;
    std::uint8_t attribute;
  } cells[] = {{1, 1, 0x0F},   {5, 1, 0x0F},  {13, 1, 0x0D}, {1, 2, 0x04},  {10, 3, 0x07},
               {44, 3, 0x07},  {45, 3, 0x0F}, {10, 4, 0x02}, {45, 4, 0x0A}, {10, 12, 0x02},
               {45, 12, 0x0A}, {1, 13, 0x05}, {1, 14, 0x04}};
  for (const auto& cell : cells) {
    EXPECT_EQ(f_.console.AttributeAt(cell.column, cell.row), cell.attribute) << cell.column << "," << cell.row;
  }
  EXPECT_EQ(f_.ScreenRow(13).substr(0, 9), "(pekka 1)");
}

// The name becomes the suffix of the generated test's name, so it must be unique and made of
// letters, digits and underscores.
struct SelectionCase {
  const char* name;
  std::function<void(PlayerRegister&)> fill;
  std::vector<std::string> listed;  // "NAME score"
};

// The name carries the slot number, so an expected entry such as "P9 3" tells both which slot was
// picked and its score. Calling it again for a slot replaces what an earlier loop put there.
void Use(PlayerRegister& r, int slot, std::int32_t score, std::int32_t stamp = 1) {
  std::string name = "P";
  name += std::to_string(slot);
  r.Add(slot, name);
  r.SetScore(slot, score);
  r.SetDayStamp(slot, stamp);
}

const SelectionCase kSelections[] = {
    {"TiesGoToTheHigherSlot",
     [](PlayerRegister& r) {
       // Slots 5 and 9 tie at 3 points and the higher slot comes first; slot 2 still leads on its
       // 4 points.
       Use(r, 2, 4);
       Use(r, 5, 3);
       Use(r, 9, 3);
     },
     {"P2 4", "P9 3", "P5 3"}},
    {"ScoreZeroNeedsEverySlotAboveInUse",
     [](PlayerRegister& r) {
       // Slots 1598 to 1600 form an unbroken run up to the last slot, so their zeros are listed.
       // Slot 3 also has 0, but slot 4 above it is unused, so it is left out. Slot 1 is listed for
       // its point whatever lies above it.
       Use(r, 1, 1);
       Use(r, 3, 0);
       for (int slot = 1598; slot <= 1600; ++slot) Use(r, slot, 0);
     },
     {"P1 1", "P1600 0", "P1599 0", "P1598 0"}},
    {"TenAtMost",
     [](PlayerRegister& r) {
       // Twelve players qualify and ten fit: P2 and P1 fall off the end.
       for (int slot = 1; slot <= 12; ++slot) Use(r, slot, slot);
     },
     {"P12 12", "P11 11", "P10 10", "P9 9", "P8 8", "P7 7", "P6 6", "P5 5", "P4 4", "P3 3"}},
    {"FullRegisterOfZeros",
     [](PlayerRegister& r) {
       for (int slot = 1; slot <= 1600; ++slot) Use(r, slot, 0);
     },
     {"P1600 0", "P1599 0", "P1598 0", "P1597 0", "P1596 0", "P1595 0", "P1594 0", "P1593 0", "P1592 0", "P1591 0"}},
    {"NegativeStampsCannotKeepTheSelectionGoing",
     [](PlayerRegister& r) {
       // Compared with the full register of zeros above, just the stamps differ, and now no zero
       // is listed. Slot 7 is then refilled with 3 points and a positive stamp and is the sole
       // entry.
       for (int slot = 1; slot <= 1600; ++slot) Use(r, slot, 0, -1);
       Use(r, 7, 3, 5);
     },
     {"P7 3"}},
    {"NegativeScoresAreNeverListed",
     [](PlayerRegister& r) {
       // A negative score still counts as a slot in use: slot 20 with 0 points is listed because
       // slots 21 to 1600 are all taken, though none of those is listed itself.
       for (int slot = 1; slot <= 1600; ++slot) Use(r, slot, -1);
       Use(r, 10, 2);
       Use(r, 20, 0);
     },
     {"P10 2", "P20 0"}},
};

class BulletinSelection : public BulletinsTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(BulletinSelection, ListsInRankOrder) {
  GetParam().fill(visit_.players);
  visit_.caller = 1;
  Settings("bull.ans", "bull.txt");
  Run();
  EXPECT_EQ(Listed(), GetParam().listed);
  // The line for an empty list must appear exactly when nobody is expected. Every case above lists
  // someone, so here it must be absent.
  const bool none = GetParam().listed.empty();
  EXPECT_EQ(ReadFile("bull.txt").find(Cp437("Sankareita ei ole")) != std::string::npos, none);
}

INSTANTIATE_TEST_SUITE_P(Registers, BulletinSelection, ::testing::ValuesIn(kSelections),
                         [](const auto& p) { return std::string(p.param.name); });

// Callers 8 and 3 are among the ten, slot 3 even without a name. Caller 10 ties with slot 11 at 2
// points but loses the last place, so he gets a line of his own like caller 4.
TEST_F(BulletinsTest, OwnLineOnlyForACallerNotPicked) {
  const struct {
    int caller;
    const char* own_line;  // empty: none
  } cases[] = {{8, ""}, {3, ""}, {4, "(pekka 1)"}, {10, "(OLLI 2)"}};
  SmallRegister();
  Settings("bull.ans", "bull.txt");
  for (const auto& c : cases) {
    visit_.caller = c.caller;
    // Without this the previous caller's line would still be found in the sent bytes.
    f_.line.sent.clear();
    f_.Remote('A');
    Run();
    // This colour sequence, magenta on black, marks the caller's own line, so its absence means
    // that no such line was sent.
    const std::string own = std::string("\x1B[0;35;40m") + c.own_line;
    if (*c.own_line == '\0') {
      EXPECT_EQ(f_.line.sent.find("\x1B[0;35;40m"), std::string::npos) << "caller " << c.caller;
    } else {
      EXPECT_NE(f_.line.sent.find(own + "\r\n"), std::string::npos) << "caller " << c.caller;
    }
    // The bulletins are read by everyone, so the bracketed line of one caller must not get into
    // either file.
    EXPECT_EQ(ReadFile("bull.txt").find('('), std::string::npos);
    EXPECT_EQ(ReadFile("bull.ans").find('('), std::string::npos);
  }
}

TEST_F(BulletinsTest, UnnamedBulletinGoesToTheLocalConsoleOnly) {
  const struct {
    const char* settings;
    std::set<std::string> files;
  } cases[] = {
      {"1\r\n5\r\n3\r\n\r\n5\r\nbull.txt\r\n", {"zorbeln.cfg", "bull.txt"}},
      {"1\r\n5\r\n3\r\n", {"zorbeln.cfg"}},
  };
  for (const auto& c : cases) {
    DoorFixture f;
    f.Remote('A');
    Player(1, "MATTI", 3);
    visit_.caller = 1;
    WriteFile("zorbeln.cfg", c.settings);
    WriteBestPlayersBulletins(f.door, visit_);
    EXPECT_EQ(FolderEntries(), c.files);
    EXPECT_EQ(f.line.sent.find("Zorbelin 1.04"), std::string::npos) << "never on the caller's line";
    EXPECT_NE(f.ScreenText().find("Zorbelin 1.04  Hirsipuupeli BBS-järjestelmiin"), std::string::npos)
        << f.ScreenText();
    // Removed so that the next round's listing starts from the settings file alone; removing a
    // file that is not there is no error.
    fs::remove("bull.txt");
  }
}

// A name a BBS handed over with terminal commands and a line end in it.
const std::string kHostileName = "\x1B]2;...\x07\x1B[2J\r\n";
// Each control byte turns into one question mark and the printable bytes stay, so the shown name
// is 14 characters like the original and the columns after it do not shift.
const std::string kHostileNameShown = "?]2;...??[2J??";

TEST_F(BulletinsTest, ControlBytesOfANameReachNeitherTheLineNorABulletin) {
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "listed, seen by another caller" : "the caller's own line");
    DoorFixture f;
    f.Remote('A');
    visit_.players.Clear();
    visit_.players.Add(1, kHostileName);
    // With 9 points the name leads the list and MATTI is the caller who sees it. With 0 points it
    // is not listed, as slot 3 is unused, and its owner as the caller gets it in brackets on his
    // own line.
    visit_.players.SetScore(1, listed ? 9 : 0);
    Player(2, "MATTI", 3);
    visit_.caller = listed ? 2 : 1;
    Settings("bull.ans", "bull.txt");
    WriteBestPlayersBulletins(f.door, visit_);

    const std::string ansi = ReadFile("bull.ans");
    const std::string plain = ReadFile("bull.txt");
    for (const std::string* out : {static_cast<const std::string*>(&f.line.sent), &ansi, &plain}) {
      EXPECT_EQ(out->find('\x07'), std::string::npos) << Hex(*out);
      EXPECT_EQ(out->find("\x1B]"), std::string::npos) << Hex(*out);
      EXPECT_EQ(out->find("\r\n\r\n\r\n"), std::string::npos) << Hex(*out);
    }
    // 9 blanks, the 14 characters of the name and 21 blanks of padding make 44, so the score lands
    // at offset 44 as Listed expects.
    const std::string entry =
        std::string(9, ' ') + kHostileNameShown + std::string(35 - kHostileName.size(), ' ') + "9";
    if (listed) {
      EXPECT_NE(plain.find("\r\n" + entry + "\r\n"), std::string::npos) << Hex(plain);
      EXPECT_NE(ansi.find("\x1B[0m" + entry.substr(0, 44) + "\x1B[0m\x1B[1m9\r\n"), std::string::npos) << Hex(ansi);
      EXPECT_NE(f.line.sent.find(std::string(9, ' ') + kHostileNameShown + std::string(21, ' ') + "\x1B["),
                std::string::npos)
          << Hex(f.line.sent);
    } else {
      EXPECT_NE(f.line.sent.find("(" + kHostileNameShown + " 0)\r\n"), std::string::npos) << Hex(f.line.sent);
      EXPECT_EQ(plain.find(kHostileNameShown), std::string::npos);
    }
    // The local console shows every byte of the name as its glyph, on the row of its entry.
    const int row = listed ? 3 : 4;
    // Listed, the name is the first entry, on row 3 from column 10. Otherwise MATTI takes row 3
    // and the own line follows on row 4, where the name starts at column 2 after the bracket.
    const int column = listed ? 10 : 2;
    for (std::size_t i = 0; i < kHostileName.size(); ++i) {
      EXPECT_EQ(f.console.CharAt(column + static_cast<int>(i), row), static_cast<std::uint8_t>(kHostileName[i])) << i;
    }
    // On the own line the name fills columns 2 to 15 and a blank column 16, which puts the score
    // in column 17.
    EXPECT_EQ(f.console.CharAt(listed ? 45 : 17, row), listed ? '9' : '0');
  }
}

// The bulletin name differs from the register's file only in case and is still refused. The other
// bulletin, bull.ans, is absent too, so the stop leaves no half-finished pair.
TEST_F(BulletinsTest, ABulletinNamedLikeTheRegisterIsNotWritten) {
  Player(1, "MATTI", 3);
  visit_.caller = 1;
  Settings("bull.ans", "Zorbeln.Usr");
  WriteFile("zorbeln.usr", "the register");
  EXPECT_EQ(StopCode([&] { Run(); }), kExitBulletinIsOwnFile);
  EXPECT_EQ(ReadFile("zorbeln.usr"), "the register");
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"zorbeln.cfg", "zorbeln.usr"}));
}

TEST_F(BulletinsTest, SettingsFileFoundWhateverItsCase) {
  Player(1, "MATTI", 3);
  visit_.caller = 1;
  // Lines may end in a bare CR, and the DOS end-of-file byte 0x1A closes the text: the last name
  // is bull.txt, without the characters that follow the byte.
  WriteFile("ZORBELN.CFG",
            "1\r5\r3\rbull.ans\r5\rbull.txt\x1A"
            "ignored\r\n");
  Run();
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"ZORBELN.CFG", "bull.ans", "bull.txt"}));
  EXPECT_EQ(Listed(), std::vector<std::string>{"MATTI 3"});
}

// The codes are the DOS ones: 2 for file not found, 3 for path not found, 5 for access denied.
TEST_F(BulletinsTest, FileFailuresStopWithTheIoErrorAndLeaveNoTemporaryFile) {
  const struct {
    const char* name;
    std::function<void()> prepare;
    int code;
  } cases[] = {
      {"missing settings", [] {}, 2},
      {"bulletin folder missing", [this] { Settings("puuttuu/bull.ans", "bull.txt"); }, 3},  // path not found
      {"bulletin name is a folder",
       [this] {
         Settings("kansio", "bull.txt");
         fs::create_directory("kansio");
       },
       5},
  };
  for (const auto& c : cases) {
    // The names are collected before the first removal, so the deletions do not disturb a running
    // directory iteration.
    for (const auto& entry : FolderEntries()) fs::remove_all(entry);
    Player(1, "MATTI", 3);
    visit_.caller = 1;
    c.prepare();
    // Taken after the preparation, so that the settings file and the folder named kansio count as
    // expected, and anything a failed run adds shows up as a difference.
    const auto before = FolderEntries();
    try {
      Run();
      ADD_FAILURE() << c.name << ": no stop";
    } catch (const ProgramExit& stop) {
      EXPECT_EQ(stop.code, c.code) << c.name;
      EXPECT_NE(stop.sysop_message, "") << c.name;
    }
    EXPECT_EQ(FolderEntries(), before) << c.name;
  }
}

}  // namespace
}  // namespace zb::test
