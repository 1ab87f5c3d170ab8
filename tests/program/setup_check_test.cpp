// `zorbelin --check`: each broken set-up is named, a good folder passes, nothing is written.
#include "program/setup_check.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "door/boards_file.hpp"
#include "door/texts.hpp"
#include "expand/splay_encoder.hpp"
#include "game/league_exchange.hpp"
#include "game/word_table.hpp"
#include "platform/sysop_log_text.hpp"
#include "program/setup_advice.hpp"
#include "register/league_file.hpp"
#include "register/player_register.hpp"
#include "support/door_launch.hpp"
#include "support/faulty_files.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

namespace fs = std::filesystem;

const std::string kSettings = "Zorbelin\r\n5\r\nANSI\r\nzorbeln.ans\r\nplain\r\nzorbeln.asc\r\n";

// The register is cleared first, so the slots that fill leaves alone are empty ones. The bytes are
// copied into a string before the local register goes out of scope. Writing the result replaces
// the whole file: the two players of GoodFolder are gone once a test stores its own register.
std::string RegisterWith(const std::function<void(PlayerRegister&)>& fill) {
  PlayerRegister players;
  players.Clear();
  fill(players);
  return std::string(reinterpret_cast<const char*>(players.Raw().data()), players.Raw().size());
}

// The stamp of the current local day, worked out by the same DayStampOf the door code offers.
// tm_year counts from 1900 and tm_mon from 0, hence the two corrections. Today() passes as a
// player's stamp, and Today() + 1 is the smallest stamp the check reports as a problem.
std::int32_t Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DayStampOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The word table of the list now in zorbeln.dat.
void WriteWordTable() {
  // The table is built from the list's bytes and from its file status together, because the check
  // compares the modification time as well. The list must therefore be on disk before this runs,
  // and a later rewrite of zorbeln.dat leaves the table stale. A failed ASSERT here ends this
  // helper but not the test that called it.
  struct stat st {};
  ASSERT_EQ(::stat("zorbeln.dat", &st), 0);
  WordTable table;
  ASSERT_EQ(BuildWordTable(ReadFile("zorbeln.dat"), st, table), TableBuild::kBuilt);
  WriteFile("zorbeln.idx", WordTableBytes(table));
}

// A complete set-up that the check passes, written with relative paths, so a TempFolder has to
// exist before the call. The tests spoil one thing at a time on top of it; a problem added here
// would show up in nearly every one of them.
void GoodFolder() {
  WriteFile("zorbeln.cfg", kSettings);
  // Three words go in but the report counts 2: "X" has one character and falls below the lower
  // limit of 2 to 40.
  WriteFile("zorbeln.dat", PackWordListFile("KISSA\r\nKOIRA\r\nX\r\n"));
  // This comes after the list is written, since the table takes over that file's size and time.
  WriteWordTable();
  // Slot 2 carries a stamp of today and a score of 12, values the check accepts; with slot 1 that
  // makes the "2 of 1600 slots in use" of the report.
  WriteFile("zorbeln.usr", RegisterWith([](PlayerRegister& p) {
              p.Add(1, "MATTI");
              p.Add(2, "KALLE");
              p.SetDayStamp(2, Today());
              p.SetScore(2, 12);
            }));
  // The lock file is there from the start. The test that holds the lock opens it without O_CREAT,
  // so it would fail on a folder without this file.
  WriteFile("zorbeln.lck", "");
  WriteFile("door32.sys",
            "2\r\n7\r\n115200\r\nTesti-BBS\r\n17\r\nPekka P\x94ll\x94\r\nAlias\r\n50\r\n42\r\n1\r\n3\r\n");
}

// Every file's bytes and modification time, to show the check wrote nothing.
std::map<std::string, std::pair<std::string, fs::file_time_type>> FolderState() {
  // The map is keyed by path, so two states differ when an entry appears, vanishes, changes its
  // bytes or gets another modification time. A rewrite with the very same bytes is noticed through
  // the time.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> state;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    // A folder or other special entry counts with empty bytes and its time. Reading is limited to
    // regular files because opening a FIFO to read would wait for a writer.
    state[e.path().string()] = {e.is_regular_file() ? ReadFile(e.path()) : "", e.last_write_time()};
  }
  return state;
}

// Each line gets a newline, the last one too. An expected text that ends in "\n" therefore also
// proves that nothing follows it on its line, and one with "\n  fix: " inside proves which line
// comes next.
std::string Joined(const SetupCheckReport& report) {
  std::string all;
  for (const auto& line : report.lines) all += line + "\n";
  return all;
}

TEST(SetupCheck, AGoodFolderPassesWithItsFactsShownAndNothingWritten) {
  TempFolder folder;
  GoodFolder();
  // Taken after GoodFolder has finished, so that the folder's own set-up is not counted as a
  // change made by the check.
  const auto before = FolderState();
  // The second argument stands for ZORBELIN_SEQUENCE and the third for ZORBELIN_LOG. Null means
  // the variable is not set and gives the defaults, the built-in sequence and zorbeln.log; an
  // empty string is a different case and turns the feature off.
  const SetupCheckReport report = CheckSetup({"/D2", "door32.sys"}, nullptr, nullptr);
  EXPECT_EQ(report.problems, 0) << Joined(report);
  const std::string all = Joined(report);
  // The facts are looked up one by one, so their order in the report is free, but the wording of
  // each is fixed to the end of its line.
  for (const char* fact : {
           "ok: zorbeln.cfg: 5 games a day; ANSI bulletin \"zorbeln.ans\", plain bulletin \"zorbeln.asc\"\n",
           "ok: bulletin \"zorbeln.ans\": can be written\n",
           "ok: zorbeln.dat: 2 words of 2 to 40 characters\n",
           "ok: zorbeln.idx: the word table of zorbeln.dat; each draw goes straight to its word\n",
           "ok: zorbeln.usr: sound, 2 of 1600 slots in use\n",
           "ok: zorbeln.lck: the register's lock can be taken\n",
           "ok: \"door32.sys\": caller \"Pekka Pöllö\", node 3, 42 minutes left, socket handle 7, BBS \"Testi-BBS\"\n",
           "ok: ZORBELIN_SEQUENCE: not set; the built-in default sequence is on\n",
           "ok: visit log zorbeln.log: can be made\n",
       }) {
    EXPECT_NE(all.find(fact), std::string::npos) << fact << "\nin:\n" << all;
  }
  // The report has just said that the bulletin can be written and the log can be made. Equal
  // states show that it found this out without leaving a file behind or touching a time.
  EXPECT_EQ(FolderState(), before);
}

// The catalogue on line 8: each entry that would keep its Finnish is named with why, and
// the shipped English passes whole.
TEST(SetupCheck, NamesEveryCatalogueEntryThatWouldKeepItsFinnish) {
  TempFolder folder;
  GoodFolder();
  WriteFile("zorbeln.cfg", kSettings + "Language\r\nen.po\r\n");
  WriteFile("en.po", ReadFile(std::string(ZORBELIN_SOURCE_DIR) + "/data/zorbeln-en.po"));
  std::string all = Joined(CheckSetup({}, nullptr, nullptr));
  // The count comes from the program's own table of texts, so a new text needs no change here,
  // although the shipped catalogue must then translate it or the next expectation fails.
  const std::string count = std::to_string(kTextCount);
  EXPECT_NE(all.find("ok: text catalogue \"en.po\": all " + count + " texts translated, each within its room\n"),
            std::string::npos)
      << all;
  // English guesses A-Z only: a Finnish word on an English board cannot be won.
  WriteFile("zorbeln.dat", PackWordListFile("K\x8ESI\r\nKISSA\r\n"));
  // Byte 0x8E is Ä in code page 437, so one of the two words, KÄSI, cannot be guessed with A to Z.
  // The word table still belongs to the earlier list at this point and draws a warning of its own;
  // the search looks for the one line about the letters and ignores the rest.
  all = Joined(CheckSetup({}, nullptr, nullptr));
  EXPECT_NE(all.find("warning: zorbeln.dat: 1 of them hold a character no guess of the door's language reveals (the "
                     "first: \"KÄSI\"); such a game cannot be won\n  fix: zorbeln-pack unpack --utf8 zorbeln.dat "
                     "words.txt && zorbeln-pack pack --catalogue en.po words.txt zorbeln.dat\n"),
            std::string::npos)
      << all;

  // Three entries, each wrong in its own way. "Press the letter you guess" has 26 characters for a
  // room of 15; the second has %s where the door passes a number for %d; "Vanha" is no text of the
  // door. The texts left out of the file give a fourth kind, the missing entry.
  WriteFile("en.po",
            "msgid \"Paina kirjainta\"\nmsgstr \"Press the letter you guess\"\n\n"
            "msgid \"∙ Sinulle rätkittiin %d peliä.\"\nmsgstr \"∙ You get %s games.\"\n\n"
            "msgid \"Vanha\"\nmsgstr \"Old\"\n");
  const SetupCheckReport report = CheckSetup({}, nullptr, nullptr);
  EXPECT_EQ(report.problems, 0) << "a visit still runs, with Finnish where the catalogue fails";
  all = Joined(report);
  for (const char* line : {
           "warning: text catalogue \"en.po\": msgid \"Paina kirjainta\": too long for its place: 26 characters, "
           "room 15; the built-in Finnish is shown\n",
           "warning: text catalogue \"en.po\": msgid \"∙ Sinulle rätkittiin %d peliä.\": placeholders 1 (%s) where "
           "the msgid has 1 (%d); the built-in Finnish is shown\n",
           "warning: text catalogue \"en.po\": msgid \"∙ Käyttäjä löydetty.\": no entry in the catalogue; the "
           "built-in Finnish is shown\n",
           "note: text catalogue \"en.po\": msgid \"Vanha\": not a text of this door\n",
       }) {
    EXPECT_NE(all.find(line), std::string::npos) << line << "\nin:\n" << all;
  }
  // The total is count of count: the two entries that match a text are both refused, and the
  // remaining texts have no entry. "Vanha" gets a note and does not enter the sum, because it
  // replaces nothing.
  const std::string summary =
      "warning: text catalogue \"en.po\": " + count + " of " + count + " texts keep the built-in Finnish\n";
  EXPECT_NE(all.find(summary), std::string::npos) << all;
}

// A catalogue that cannot be read costs the visit nothing but its language, and a FIFO
// is never opened, so the check does not wait on it.
TEST(SetupCheck, ACatalogueThatCannotBeReadIsAWarning) {
  TempFolder folder;
  GoodFolder();
  ASSERT_EQ(::mkfifo("fifo.po", 0600), 0);
  for (const char* name : {"missing.po", "fifo.po"}) {
    WriteFile("zorbeln.cfg", kSettings + "Language\r\n" + name + "\r\n");
    const SetupCheckReport report = CheckSetup({}, nullptr, nullptr);
    EXPECT_EQ(report.problems, 0) << name;
    const std::string why = std::string(name) == "fifo.po" ? "not a regular file" : "No such file or directory";
    const std::string line =
        "warning: text catalogue \"" + std::string(name) + "\": " + why + "; a visit shows the built-in Finnish\n";
    EXPECT_NE(Joined(report).find(line), std::string::npos) << Joined(report);
  }
}

// Ends each line with the given mark, including the last. CR LF is the default; the drop files of
// Linux BBS software pass "\n" instead, and the check has to read both.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string out;
  for (const auto& line : lines) out += line + end;
  return out;
}

TEST(SetupCheck, ShowsTheDropFileAsTheDoorReadsIt) {
  std::vector<std::string> door_sys(31, "");
  door_sys[0] = "COM2:";
  door_sys[3] = "4";
  door_sys[9] = "Matti Meik\x84l\x84inen";
  door_sys[18] = "25";
  const struct {
    const char* file;
    std::string bytes;
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {"DOOR.SYS",
       Lines(door_sys),
       {"/D2", "DOOR.SYS"},
       "ok: \"DOOR.SYS\": caller \"Matti Meikäläinen\", node 4, 25 minutes left, COM2, BBS \"this BBS\""},
      // Linux BBS software ends the lines with LF alone; the name is found in any case.
      {"door32.sys",
       Lines({"0", "0", "0", "Mystic", "1", "Kalle", "K", "10", "30", "1", "2"}, "\n"),
       {"-D2", "DOOR32.SYS"},
       "ok: \"DOOR32.SYS\": caller \"Kalle\", node 2, 30 minutes left, local, BBS \"Mystic\""},
      {"DORINFO1.DEF",
       Lines({"Testi-BBS", "Sysop", "X", "COM1", "38400 BAUD,N,8,1", "0", "Liisa", "Lukija", "Oulu", "1", "20", "12"}),
       {"/D3", "DORINFO1.DEF"},
       "ok: \"DORINFO1.DEF\": caller \"Liisa Lukija\", node 1, 12 minutes left, COM1, BBS \"Testi-BBS\""},
      // The line the visit plays on: /C over the drop file's port (0 and 255 are local),
      // /P over a drop file that says local.
      {"DOOR.SYS",
       Lines(door_sys),
       {"/D2", "DOOR.SYS", "/C255"},
       "ok: \"DOOR.SYS\": caller \"Matti Meikäläinen\", node 4, 25 minutes left, local, BBS \"this BBS\""},
      {"DORINFO1.DEF",
       Lines({"Testi-BBS", "Sysop", "X", "COM1", "38400 BAUD,N,8,1", "0", "Liisa", "Lukija", "Oulu", "1", "20", "12"}),
       {"/D3", "DORINFO1.DEF", "/C0"},
       "ok: \"DORINFO1.DEF\": caller \"Liisa Lukija\", node 1, 12 minutes left, local, BBS \"Testi-BBS\""},
      {"door32.sys",
       Lines({"2", "7", "0", "Mystic", "1", "Kalle", "K", "10", "30", "1", "2"}),
       {"/D2", "door32.sys", "/C255"},
       "ok: \"door32.sys\": caller \"Kalle\", node 2, 30 minutes left, local, BBS \"Mystic\""},
      {"door32.sys",
       Lines({"0", "0", "0", "Mystic", "1", "Kalle", "K", "10", "30", "1", "2"}),
       {"/D2", "door32.sys", "/Pstdio"},
       "ok: \"door32.sys\": caller \"Kalle\", node 2, 30 minutes left, the /Pstdio line, BBS \"Mystic\""},
  };
  // Each case gets a fresh folder, so a drop file of one case cannot be picked up by the next.
  // Where the case writes door32.sys, it replaces the one from GoodFolder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempFolder folder;
    GoodFolder();
    WriteFile(c.file, c.bytes);
    const SetupCheckReport report = CheckSetup(c.args, nullptr, nullptr);
    EXPECT_EQ(report.problems, 0) << Joined(report);
    // The added newline makes the match reach the end of the line. Without it a report that went
    // on after the BBS name would still pass.
    EXPECT_NE(Joined(report).find(std::string(c.line) + "\n"), std::string::npos) << Joined(report);
  }
}

// Where the command line leads the caller: a /P the visit would ignore, a DOOR32.SYS
// that says local beside an open socket (Envy), a COM port that is a serial device.
TEST(SetupCheck, SaysWhereTheCallerLineIsNotWhatTheCommandLineMeans) {
  // A real socket in this very process, because the check examines the descriptor number named by
  // the drop file and says whether it is an open socket. Both ends stay open until the last case
  // is done; closed earlier, the number would no longer be a socket and the Envy warning would not
  // come.
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const std::string socket = std::to_string(sockets[0]);
  std::vector<std::string> door_sys(52, "0");
  door_sys[0] = "COM1:";
  door_sys[9] = "Sepi";
  door_sys[35] = "Sepi";
  const std::string kComOne =
      "note: COM1 is the serial device /dev/ttyS0; a BBS that runs doors on stdin/stdout needs /Pstdio";
  const std::string kIgnoredByC =
      "warning: /Pstdio is ignored: /C0 makes the visit local; leave /C out to play on the /P line";
  // An empty list of lines is an expectation too: nothing may be said about the caller's line. The
  // same drop file appears with and without /Pstdio or /C0, so a case differs from its neighbour
  // by one switch and shows what that switch changes.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // the warnings and notes about the line, in order
  } cases[] = {
      {{"/D0", "/Pstdio"},
       {"warning: /Pstdio is ignored: /D0 is a local game on the sysop's console; a caller needs /D1, /D2 or /D3"}},
      {{"/D0"}, {}},
      {{"/D1", "/T30", "/C0", "Sepi", "/Pstdio"}, {kIgnoredByC}},
      {{"/D2", "sbbs32.sys", "/C0", "/Pstdio"}, {kIgnoredByC}},
      {{"/D2", "sbbs32.sys", "/Pstdio"},  // Synchronet's Standard I/O
       {"note: the drop file says local; /Pstdio names the caller's line all the same"}},
      {{"/D2", "sbbs32.sys"}, {}},  // a local game with no line at all
      {{"/D2", "envy32.sys"},
       {"warning: DOOR32.SYS says comm type 0 (local) while its line 2 names descriptor " + socket +
        ", an open socket: without /P the visit is a local game on the sysop's console; give /Pstdio when the BBS "
        "runs the door on stdin/stdout, /Pfd:" +
        socket + " for the socket itself"}},
      {{"/D2", "envy32.sys", "/Pstdio"},
       {"note: the drop file says local; /Pstdio names the caller's line all the same"}},
      {{"/D2", "DOOR.SYS"}, {kComOne}},
      {{"/D2", "DOOR.SYS", "/Pstdio"}, {}},
      {{"/D1", "/T30", "/C1", "Sepi"}, {kComOne}},
  };
  TempFolder folder;
  GoodFolder();
  // Comm type 0 with -1 as the handle: there is no descriptor to look at, so without /P this is
  // simply a local game and draws no warning.
  WriteFile("sbbs32.sys", Lines({"0", "-1", "115200", "Synchronet", "1", "Seppo", "Sepi", "50", "30", "1", "1"}, "\n"));
  WriteFile("envy32.sys",
            Lines({"0", socket, "38400", "Envy 0.1-release", "1", "Seppo", "Sepi", "50", "30", "1", "1"}));
  WriteFile("DOOR.SYS", Lines(door_sys, "\n"));
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const SetupCheckReport report = CheckSetup(c.args, nullptr, nullptr);
    std::vector<std::string> about_the_line;
    for (const std::string& line : report.lines) {
      // The "ok: " lines are passed over because the one about the drop file can mention "the
      // /Pstdio line" without being a remark on it.
      if (line.starts_with("ok: ")) continue;
      // What is left is narrowed to the remarks on the caller's line, in the order of the report,
      // since the comparison below is of whole vectors. An expected line for a new case must
      // contain "/P" or "COM1 is", or it will never be collected.
      if (line.find("/P") != std::string::npos || line.find("COM1 is") != std::string::npos) {
        about_the_line.push_back(line);
      }
    }
    EXPECT_EQ(about_the_line, c.lines) << Joined(report);
    EXPECT_EQ(report.problems, 0) << Joined(report);
  }
  ::close(sockets[0]);
  ::close(sockets[1]);
}

// zorbeln.cfg line 10 "alias": the check names the caller as the visit will.
// /R: the word a caller in plain lines hears for a letter not found yet, in the door's
// language; one that is itself a letter to guess is a warning, a local game a note.
TEST(SetupCheck, PlainLinesSayTheirBlankWordAndWarnWhereItIsALetter) {
  // The switch is given as /R, /r and -R, and each must be understood. The single letter "x" is
  // the case that matters: a caller who hears "x" cannot tell a found X from a blank, while
  // "blank" and "tyhjä" are words and cannot be mistaken for a guess.
  const struct {
    const char* blank;  // the catalogue's msgstr, or null for the built-in Finnish
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {nullptr,
       {"/D2", "door32.sys", "/R"},
       "ok: /R: plain lines for a screen reader; a letter not found yet is read "
       "as \"tyhjä\"\n"},
      {"blank",
       {"/D2", "door32.sys", "/r"},
       "ok: /R: plain lines for a screen reader; a letter not found yet is read "
       "as \"blank\"\n"},
      {"x",
       {"/D2", "door32.sys", "-R"},
       "warning: /R: plain lines for a screen reader; a letter not found yet is "
       "read as \"x\", a letter the caller may guess: the word so far cannot be told "
       "from it\n  fix: translate \"tyhjä\" in the catalogue on line 8 of zorbeln.cfg "
       "as a word\n"},
      {nullptr,
       {"/D0", "/R"},
       "note: /R with /D0: a local game has no caller's line to speak to; the console shows "
       "the screens\n"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    GoodFolder();
    if (c.blank != nullptr) {
      WriteFile("zorbeln.cfg", kSettings + "Language\r\nlang.po\r\n");
      WriteFile("lang.po", std::string("msgid \"tyhjä\"\nmsgstr \"") + c.blank + "\"\n");
    }
    const SetupCheckReport report = CheckSetup(c.args, nullptr, nullptr);
    const std::string all = Joined(report);
    EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    EXPECT_EQ(report.problems, 0) << all;
  }
  TempFolder folder;
  GoodFolder();
  // The same command line without the switch must not mention it anywhere in the report.
  EXPECT_EQ(Joined(CheckSetup({"/D2", "door32.sys"}, nullptr, nullptr)).find("/R"), std::string::npos);
}

TEST(SetupCheck, ShowsTheAliasWhereLineTenAsksForIt) {
  TempFolder folder;
  GoodFolder();
  WriteFile("zorbeln.cfg", kSettings + "\r\n\r\n\r\nalias\r\n");
  const std::string all = Joined(CheckSetup({"/D2", "door32.sys"}, nullptr, nullptr));
  EXPECT_NE(all.find("ok: \"door32.sys\": caller \"Alias\" (its alias field), node 3,"), std::string::npos) << all;
}

// One way to break a good folder. spoil runs after GoodFolder in the current folder and may
// replace, remove or add files; args is the command line of the check, empty where the fault lies
// in the files.
struct BrokenCase {
  const char* label;
  std::function<void()> spoil;
  std::vector<std::string> args;
  const char* line;  // the problem line, or its start
};

TEST(SetupCheck, NamesEachBrokenSetUp) {
  // Packed once, outside the table of cases, because the spoil function that cuts it off holds it
  // by reference and runs later, in the loop. Dropping the last 3 bytes leaves the beginning
  // intact, so the file is still known as a word list but ends too early.
  const std::string cut_list = PackWordListFile("KISSA\r\nKOIRA\r\n");
  const BrokenCase cases[] = {
      {"settings missing", [] { fs::remove("zorbeln.cfg"); }, {}, "problem: zorbeln.cfg: No such file or directory"},
      {"allowance not a number",
       [] { WriteFile("zorbeln.cfg", "Zorbelin\r\nviisi\r\n"); },
       {},
       "problem: ZORBELN.CFG: cannot read: the daily allowance \"viisi\" is not a whole number (I/O error 106)"},
      {"bulletin folder missing",
       [] { WriteFile("zorbeln.cfg", "Z\r\n5\r\nA\r\nnowhere/zorbeln.ans\r\nP\r\nzorbeln.asc\r\n"); },
       {},
       "problem: bulletin \"nowhere/zorbeln.ans\": cannot be written in nowhere: No such file or directory"},
      {"bulletin is a folder",
       [] { fs::create_directory("zorbeln.asc"); },
       {},
       "problem: bulletin \"zorbeln.asc\": is a folder"},
      {"bulletin names the register",
       [] { WriteFile("zorbeln.cfg", "Z\r\n5\r\nA\r\nZORBELN.USR\r\nP\r\nzorbeln.asc\r\n"); },
       {},
       "problem: bulletin \"ZORBELN.USR\": is the player register ZORBELN.USR; a visit stops"},
      {"bulletin names the visit log",
       [] { WriteFile("zorbeln.cfg", "Z\r\n5\r\nA\r\nzorbeln.ans\r\nP\r\n./zorbeln.log\r\n"); },
       {},
       "problem: bulletin \"./zorbeln.log\": is the visit log zorbeln.log; a visit stops"},
      {"word list missing", [] { fs::remove("zorbeln.dat"); }, {}, "problem: zorbeln.dat: No such file or directory"},
      {"word list of another format",
       [] { WriteFile("zorbeln.dat", "KISSA\r\nKOIRA\r\nHEVONEN\r\n"); },
       {},
       "problem: zorbeln.dat: not a word list"},
      {"word list cut off",
       [&cut_list] { WriteFile("zorbeln.dat", cut_list.substr(0, cut_list.size() - 3)); },
       {},
       "problem: zorbeln.dat: the word list is cut off"},
      {"no word of 2-40 characters",
       [] { WriteFile("zorbeln.dat", PackWordListFile("X\r\n" + std::string(41, 'A') + "\r\n")); },
       {},
       "problem: zorbeln.dat: holds no word of 2 to 40 characters"},
      {"register short",
       [] { WriteFile("zorbeln.usr", std::string(100, '\0')); },
       {},
       "problem: zorbeln.usr: the file holds 100 bytes, not 64000"},
      {"register name twice",
       [] {
         // Slots 1 and 5 share a name. The problem is reported at the later slot and points back
         // to the earlier one, which is why the expected line starts with slot 5.
         WriteFile("zorbeln.usr", RegisterWith([](PlayerRegister& p) {
                     p.Add(1, "MATTI");
                     p.Add(5, "MATTI");
                   }));
       },
       {},
       "problem: zorbeln.usr: slot 5: the name \"MATTI\" is also in slot 1"},
      {"register score below 0",
       [] {
         WriteFile("zorbeln.usr", RegisterWith([](PlayerRegister& p) {
                     p.Add(3, "MATTI");
                     p.SetScore(3, -4);
                   }));
       },
       {},
       "problem: zorbeln.usr: slot 3: negative score -4"},
      {"register stamp after today",
       [] {
         // The stamp is one day ahead of the local day. The number depends on the date of the run,
         // so the expected line stops right before it.
         WriteFile("zorbeln.usr", RegisterWith([](PlayerRegister& p) {
                     p.Add(2, "MATTI");
                     p.SetDayStamp(2, Today() + 1);
                   }));
       },
       {},
       "problem: zorbeln.usr: slot 2: day stamp "},
      {"register games above a day's",
       [] {
         // Measured against the limit of 7 the report quotes, and not against the allowance of 5
         // in the settings.
         WriteFile("zorbeln.usr", RegisterWith([](PlayerRegister& p) {
                     p.Add(2, "MATTI");
                     p.SetGamesLeft(2, 50);
                   }));
       },
       {},
       "problem: zorbeln.usr: slot 2: 50 games left, a day gives at most 7"},
      {"lock file a folder",
       [] {
         // The lock file has to go first, since a folder cannot be made under a name that is
         // taken. Opening a folder for writing then fails with "Is a directory".
         fs::remove("zorbeln.lck");
         fs::create_directory("zorbeln.lck");
       },
       {},
       "problem: zorbeln.lck: cannot be opened for the register's lock: Is a directory"},
      {"drop file missing", [] {}, {"/D2", "door.sys"}, "problem: \"door.sys\": not found"},
      {"/D1 without minutes", [] {}, {"/D1", "/C1", "Matti"}, "problem: /D1 needs /T, /C and the caller's name"},
      {"/D1 without a port", [] {}, {"/D1", "/T30", "Matti"}, "problem: /D1 needs /T, /C and the caller's name"},
      {"/D1 without a name", [] {}, {"/D1", "/T30", "/C1"}, "problem: /D1 needs /T, /C and the caller's name"},
      {"drop file unusable",
       [] { WriteFile("door32.sys", "7\r\n0\r\n115200\r\nBBS\r\n1\r\nSeppo\r\nSeppo\r\n10\r\n30\r\n1\r\n1\r\n"); },
       {"/D2", "door32.sys"},
       "problem: \"door32.sys\": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    GoodFolder();
    c.spoil();
    // The state is taken after spoil, so the damage itself is part of it and what remains to be
    // seen is a change made by the check.
    const auto before = FolderState();
    const SetupCheckReport report = CheckSetup(c.args, nullptr, nullptr);
    EXPECT_GE(report.problems, 1);
    int matching = 0;
    for (const auto& line : report.lines) {
      // Each problem line has to begin with the expected text, and further down exactly one line
      // may do so. Together they demand that a single fault gives a single problem: a second one,
      // say about the word table when the list is gone, would fail the case.
      if (line.starts_with("problem: ")) {
        EXPECT_EQ(line.find(c.line), 0u) << Joined(report);
      }
      matching += line.starts_with(c.line) ? 1 : 0;
    }
    EXPECT_EQ(matching, 1) << Joined(report);
    EXPECT_EQ(FolderState(), before);
  }
}

TEST(SetupCheck, AWholeD1CommandLineRunsWithoutADropFile) {
  TempFolder folder;
  GoodFolder();
  // With /D1 the caller comes from the command line: 30 minutes, port 1 and the name. The
  // door32.sys of GoodFolder is in the folder all the same, and the note says that it is not read.
  const SetupCheckReport report = CheckSetup({"/D1", "/T30", "/C1", "Matti"}, nullptr, nullptr);
  EXPECT_EQ(report.problems, 0) << Joined(report);
  EXPECT_NE(Joined(report).find("note: /D1 reads no drop file\n"), std::string::npos) << Joined(report);
}

// A network file system without working locks (NFSv3 without its lock service, for one)
// refuses the lock: every save of a visit would stop there.
TEST(SetupCheck, ALockTheFileSystemRefusesIsAProblem) {
  TempFolder folder;
  GoodFolder();
  FaultyFiles files;
  // The fake file layer answers the lock request with ENOLCK, whose text is "No locks available".
  // The problem count must be exactly 1, so a refused lock may not spread into problems about
  // other files.
  files.lock_error = ENOLCK;
  // Declared after files, so it is destroyed first and the fake layer is still alive as long as it
  // is in use.
  FilesOverride use(files);
  const SetupCheckReport report = CheckSetup({}, nullptr, nullptr);
  EXPECT_EQ(report.problems, 1) << Joined(report);
  EXPECT_NE(Joined(report).find("problem: zorbeln.lck: the register's lock cannot be taken: No locks available"),
            std::string::npos)
      << Joined(report);
}

TEST(SetupCheck, WarnsWithoutFailingWhereAVisitRunsAllTheSame) {
  TempFolder folder;
  GoodFolder();
  // Another node in the middle of a save holds the lock.
  const int held = ::open("zorbeln.lck", O_RDWR);
  ASSERT_GE(held, 0);
  // An flock lock belongs to the open file and not to the process. The check opens zorbeln.lck a
  // second time and is therefore refused, even though it runs in the process that holds the lock;
  // this is also why the report names the test's own process id.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Three faults at once that a visit survives: the lock is held, "ZRB" is set but is not a mark,
  // and the folder of the log does not exist. The lock has to stay held until the call returns, so
  // the descriptor is closed after it.
  const SetupCheckReport report = CheckSetup({}, "ZRB", "nowhere/visits.log");
  ::close(held);
  const std::string all = Joined(report);
  EXPECT_EQ(report.problems, 0) << all;
  // Held for the whole second the check looks, by this very process.
  const std::string held_by =
      "warning: zorbeln.lck: another process has held the register's lock for at least 1 "
      "second (process " +
      std::to_string(::getpid()) + ", ";
  EXPECT_NE(all.find(held_by), std::string::npos) << all;
  // The check looks for 1 second, but a save waits for 5, so a lock seen as held may still be free
  // in time. That makes it a warning; giving up with exit code 33 is what happens when the 5
  // seconds run out.
  EXPECT_NE(all.find("; a save waits 5 seconds for it, then stops with exit code 33\n"), std::string::npos) << all;
  EXPECT_NE(all.find("  fix: see who holds it: fuser -v zorbeln.lck"), std::string::npos) << all;
  // A secret: neither a valid nor a refused value is ever shown.
  EXPECT_NE(all.find("warning: ZORBELIN_SEQUENCE: set, but not a mark"), std::string::npos) << all;
  EXPECT_EQ(all.find("ZRB"), std::string::npos) << all;
  // "!QWE!" is accepted as a value, whereas "ZRB" above was refused. In both cases the report may
  // say that something is set, but not what.
  EXPECT_EQ(Joined(CheckSetup({}, "!QWE!", nullptr)).find("QWE"), std::string::npos);
  EXPECT_NE(Joined(CheckSetup({}, "!QWE!", nullptr)).find("ok: ZORBELIN_SEQUENCE: set (the value is not shown)"),
            std::string::npos);
  EXPECT_NE(all.find("warning: visit log nowhere/visits.log: cannot be made in nowhere (No such file or directory)"),
            std::string::npos)
      << all;

  WriteFile("zorbeln.usr", RegisterWith([](PlayerRegister& p) {
              // Slots count from 1 to kRecordCount inclusive. The names P1, P2 and so on differ,
              // because two equal names would be a problem and hide the warning about the full
              // register.
              for (int slot = 1; slot <= kRecordCount; ++slot) {
                std::string name = "P";
                name += std::to_string(slot);
                p.Add(slot, name);
              }
            }));
  // Empty strings, unlike null, mean that the variables are set to nothing: the sequence and the
  // visit log are both off, and the report must say so.
  const std::string full = Joined(CheckSetup({}, "", ""));
  EXPECT_NE(full.find("warning: zorbeln.usr: sound, 1600 of 1600 slots in use: every new caller is turned away"),
            std::string::npos)
      << full;
  EXPECT_NE(full.find("ok: ZORBELIN_SEQUENCE: set empty; the hidden sequence is off"), std::string::npos) << full;
  EXPECT_NE(full.find("ok: visit log: off (ZORBELIN_LOG is empty)"), std::string::npos) << full;
}

// In each case the list itself stays usable, so a visit can still draw a word by expanding the
// list and the problem count is 0. What is lost is the direct jump to the word, and the same index
// command brings it back in the four cases.
TEST(SetupCheck, AWordTableThatCannotServeTheListIsAWarningWithTheCommandThatRemakesIt) {
  const struct {
    const char* label;
    std::function<void()> spoil;
    const char* warning;
  } cases[] = {
      {"missing", [] { fs::remove("zorbeln.idx"); }, "warning: zorbeln.idx: missing, so every draw expands"},
      {"of another list", [] { WriteFile("zorbeln.dat", PackWordListFile("HEVONEN\r\nLEHM\x8e\r\nSIKA\r\n")); },
       "warning: zorbeln.idx: does not belong to this zorbeln.dat (made for a list of "},
      {"the list copied without its time",
       [] {
         // The first entry is the access time and the second the modification time. The bytes of
         // the list stay as they were, so the table would still fit by content, and the time alone
         // makes it unusable. A copy that does not keep file times has the same effect.
         const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
         ::utimensat(AT_FDCWD, "zorbeln.dat", times, 0);
       },
       "warning: zorbeln.idx: records another modification time than zorbeln.dat's"},
      {"not a table", [] { WriteFile("zorbeln.idx", "ZRBNIDX1 and nothing more"); },
       "warning: zorbeln.idx: cannot be used (not a word table, or a damaged one)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    GoodFolder();
    c.spoil();
    const SetupCheckReport report = CheckSetup({}, "", "");
    const std::string all = Joined(report);
    EXPECT_EQ(report.problems, 0) << all;
    const std::size_t at = all.find(c.warning);
    ASSERT_NE(at, std::string::npos) << all;
    // The first line end after the warning must be the very one that starts the fix line. A remark
    // between the two, or a fix placed further down, gives different positions and fails.
    EXPECT_EQ(all.find("\n", at), all.find("\n  fix: zorbeln-pack index zorbeln.dat\n", at)) << all;
  }
}

// Whatever a line of the report shows, no control character reaches the sysop's terminal.
TEST(SetupCheck, NoControlCharacterOfTheSequenceReachesTheReport) {
  TempFolder folder;
  GoodFolder();
  // The values carry ESC, BEL (written \a or \x07) and DEL, one of them without a matching mark at
  // both ends and two with one, so that more than one form of the value is put to the check.
  for (const char* value : {"\x1B[2J\a", "!\x1B\x07\x7F!", "#\x1B]2;X\x07#"}) {
    const std::string all = Joined(CheckSetup({}, value, ""));
    // On a failure the report is printed through SysopLogText, so that the control characters just
    // found do not act on the terminal of whoever runs the tests.
    EXPECT_EQ(all.find_first_of("\x1B\x07\x7F"), std::string::npos) << SysopLogText(all);
  }
}

// An own file that is a FIFO, a device or a huge sparse file is a problem at once: the
// check neither hangs in the open nor reads without end.
TEST(SetupCheck, AnOwnFileThatIsNoPlainFileIsAProblemAtOnce) {
  struct Case {
    const char* name;
    const char* kind;  // "fifo", "zero" (a link to /dev/zero) or "sparse" (4 GiB)
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"zorbeln.cfg", "fifo", "problem: zorbeln.cfg: not a regular file"},
      {"zorbeln.cfg", "zero", "problem: zorbeln.cfg: not a regular file"},
      {"zorbeln.usr", "fifo", "problem: zorbeln.usr: not a regular file"},
      {"zorbeln.usr", "zero", "problem: zorbeln.usr: not a regular file"},
      {"zorbeln.usr", "sparse", "the file holds 4294967296 bytes, not 64000"},
      {"zorbeln.dat", "fifo", "problem: zorbeln.dat: not a regular file"},
      {"zorbeln.dat", "zero", "problem: zorbeln.dat: not a regular file"},
      {"zorbeln.dat", "sparse", "problem: zorbeln.dat: 4294967296 bytes, more than the 67108864"},
  };
  // clang-format on
  for (const Case& c : cases) {
    TempFolder folder;
    GoodFolder();
    // The regular file has to go first: neither mkfifo nor a symbolic link can be made under an
    // existing name, and ftruncate should start from a new file.
    fs::remove(c.name);
    const std::string kind = c.kind;
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(c.name, 0600), 0);
    } else if (kind == "zero") {
      fs::create_symlink("/dev/zero", c.name);
    } else {
      const int fd = ::open(c.name, O_WRONLY | O_CREAT, 0600);
      ASSERT_GE(fd, 0);
      // ftruncate sets the length without writing data, so the 4 GiB take next to no room on a
      // file system with sparse files. 4LL << 30 is 4294967296, the number the report must show;
      // it needs the long long, and a size kept in 32 bits would come out as 0.
      ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
      ::close(fd);
    }
    const SetupCheckReport report = CheckSetup({}, nullptr, nullptr);
    const std::string all = Joined(report);
    // Above zero is enough, as one unusable file may cause further problems. The line looked for
    // below pins down the one that belongs to this file.
    EXPECT_GT(report.problems, 0) << c.name << " " << c.kind << "\n" << all;
    EXPECT_NE(all.find(c.problem), std::string::npos) << c.name << " " << c.kind << "\n" << all;
  }
}

TEST(SetupCheck, ProgramExitsWith0WhenAVisitWouldRunAnd1Otherwise) {
  TempFolder folder;
  GoodFolder();
  // The real program runs through the shell, with both output streams sent to out.txt in the
  // temporary folder. The harness supplies the words that start it.
  const std::string command = zb::harness::ProgramShellWords() + " --check /D2 door32.sys > out.txt 2>&1";
  // std::system gives back a wait status and not the exit code. WIFEXITED has to hold before
  // WEXITSTATUS means anything; a program ended by a signal fails at the ASSERT.
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile("out.txt");
  EXPECT_NE(ReadFile("out.txt").find("A visit would run.\n"), std::string::npos) << ReadFile("out.txt");
  // The same command runs once more with just the word list gone, so the change from 0 to 1 is due
  // to that file.
  fs::remove("zorbeln.dat");
  status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << ReadFile("out.txt");
  EXPECT_NE(ReadFile("out.txt").find("problem: zorbeln.dat: "), std::string::npos) << ReadFile("out.txt");
  EXPECT_FALSE(fs::exists("zorbeln.log"));
}

// The report of the check run as nobody where root runs the tests, else as this user.
std::string CheckedAsNobody(const passwd* nobody) {
  // The check runs in a child process because giving up root cannot be undone: done here, it would
  // leave the tests that follow without their rights. The report comes back through a pipe. The
  // pointer may be null unless the tests run as root, since it is used in that case alone.
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    // The order matters: the extra groups and the group id go first, because after setuid the
    // process no longer has the right to change them. If a step fails the child stops with 126 and
    // does not run the check with root's rights, which would find a writable folder.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) {
      ::_exit(126);
    }
    const std::string all = Joined(CheckSetup({}, nullptr, nullptr));
    // The child leaves through _exit with 0 for a report written whole and 125 otherwise. _exit
    // runs no exit handlers and flushes no buffers, so output the test program had pending at the
    // fork does not appear twice.
    const bool written = ::write(out[1], all.data(), all.size()) == static_cast<ssize_t>(all.size());
    ::_exit(written ? 0 : 125);
  }
  ::close(out[1]);
  std::string all;
  char buf[4096];
  // Reads until the end of the pipe, which comes when the last writing end is closed; the parent
  // had to close its own for that. Waiting for the child first could hang, as a report larger than
  // the pipe's buffer would block the child in write.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that failed leaves its status in the text, so the failed expectation that prints the
  // report also shows why it is short or empty.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    all += "\nthe check's process ended with status " + std::to_string(status);
  return all;
}

// The check run as a user who may read the folder but not write it, as a BBS user
// meets a folder set up by root: root itself may write anywhere, so it runs the check
// as nobody.
TEST(SetupCheck, AFolderTheUserCannotWriteIsAProblem) {
  TempFolder folder;
  GoodFolder();
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() == 0 && nobody == nullptr) GTEST_SKIP() << "running as root and there is no user nobody";
  ::chmod(".", 0555);
  // Each file becomes readable but not writable. The folder was closed to writing just before,
  // which does not matter here: changing a file's mode needs ownership of the file and no write
  // permission on the folder.
  for (const auto& e : fs::directory_iterator(".")) ::chmod(e.path().c_str(), 0444);
  const std::string all = CheckedAsNobody(nobody);
  for (const char* problem : {"problem: zorbeln.usr: cannot be written: Permission denied\n",
                              "problem: zorbeln.lck: cannot be opened for the register's lock: Permission denied\n",
                              "problem: door folder ", "problem: bulletin \"zorbeln.ans\": cannot be written in .: ",
                              "warning: visit log zorbeln.log: cannot be made in . (Permission denied)"}) {
    EXPECT_NE(all.find(problem), std::string::npos) << problem << "\nin:\n" << all;
  }
  // Each of them says what to do: a chmod or a chown of the file or folder named; where
  // the folder and all its files are another user's (root's, as nobody sees them), one
  // chown -R of the folder, which the later ones point back to.
  const std::string folder_path = fs::canonical(".").string();
  // As root the check runs as nobody, who does not own these files and needs a chown. Otherwise
  // the user owns them and can put them right with chmod.
  const bool others = ::geteuid() == 0;
  const std::string first_fix = others ? "  fix: sudo chown -R nobody: " + folder_path + "\n" : "  fix: chmod u+w";
  std::size_t at = 0;
  int mends = 0;
  while ((at = all.find("problem: ", at)) != std::string::npos) {
    // Start of the line after the problem. The fix is cut out from there up to and including its
    // line end, and the search goes on from the same place, so each problem is paired with the
    // line directly below it.
    const std::size_t next = all.find('\n', at) + 1;
    const std::string fix = all.substr(next, all.find('\n', next) + 1 - next);
    if (others) {
      // The first problem carries the whole command, and the later ones refer back to it, since
      // one chown -R mends them together.
      EXPECT_EQ(fix, mends == 0 ? first_fix : "  fix: the chown -R of the door folder above\n") << all;
    } else {
      EXPECT_TRUE(fix.starts_with("  fix: chmod ")) << all.substr(at, 300);
    }
    at = next;
    ++mends;
  }
  // Five problems: the register, the lock file, the door folder and the two bulletins. The visit
  // log is a warning and is not counted. The number also guards the loop, which would pass without
  // checking anything if no problem were found.
  EXPECT_EQ(mends, 5) << all;
  if (!others) return;

  // One file of nobody's own: the others each get their chown, and that one its chmod.
  ASSERT_EQ(::chown("zorbeln.usr", nobody->pw_uid, nobody->pw_gid), 0);
  // The register now belongs to nobody but still has mode 0444, so u+w is enough for it. The
  // folder no longer has a single foreign owner throughout, and the report must give each item its
  // own command in place of the chown -R.
  const std::string some = CheckedAsNobody(nobody);
  EXPECT_EQ(some.find("chown -R"), std::string::npos) << some;
  for (const std::string& fix : {"problem: zorbeln.usr: cannot be written: Permission denied\n  fix: chmod u+w " +
                                     folder_path + "/zorbeln.usr\n",
                                 "  fix: sudo chown nobody " + folder_path + "/zorbeln.lck\n",
                                 "  fix: sudo chown nobody " + folder_path + "\n"}) {
    EXPECT_NE(some.find(fix), std::string::npos) << fix << "\nin:\n" << some;
  }
  ::chmod(".", 0755);
}

// A door server's boards file: its mode, its bad lines, a tag listed twice and each kind
// of secret named, with nothing written; a folder without one gets no line, unless the
// command line is the rlogin service's.
TEST(SetupCheck, LooksAtTheBoardsFileOfADoorServer) {
  TempFolder folder;
  GoodFolder();
  // Without the rlogin switch a missing boards file is normal and goes unmentioned; with it the
  // same absence is a problem.
  EXPECT_EQ(Joined(CheckSetup({}, nullptr, nullptr)).find("zorbeln.brd"), std::string::npos);
  const SetupCheckReport missing = CheckSetup({"/Prlogin:0"}, nullptr, nullptr);
  EXPECT_NE(Joined(missing).find("problem: zorbeln.brd: not there: every board's gate is turned away\n"),
            std::string::npos)
      << Joined(missing);

  WriteFile("zorbeln.brd", "# boards\nSYN on 60 " + HashBoardSecret(NewBoardSecret()) + " Kaleva\nOLD on 60 " +
                               HashBoardSecret("kissa123") +
                               " Vanha\nNIL off 60 - Tyhjä\nTXT on 60 hunter2hunter2 "
                               "Selväkieli\nSYN on 30 " +
                               HashBoardSecret(NewBoardSecret()) +
                               " Kaksoiskappale\n"
                               "broken line\n");
  // 0644 lets everyone read the hashes and is warned about. 0640, set at the end of this test,
  // lets the group read and is accepted.
  ASSERT_EQ(::chmod("zorbeln.brd", 0644), 0);
  const auto before = FolderState();
  const SetupCheckReport report = CheckSetup({"/Prlogin:0"}, nullptr, nullptr);
  const std::string all = Joined(report);
  for (const std::string fact : {
           "warning: zorbeln.brd: mode 0644: the secrets' hashes are open to more than the owner and its group\n",
           "warning: zorbeln.brd: line 7: expected TAG on|off MINUTES SECRET NAME; that line is no board\n",
           "warning: zorbeln.brd: board OLD has a weak secret (fewer than 16 characters)\n",
           "warning: zorbeln.brd: board NIL has no secret: its gate is turned away\n",
           "warning: zorbeln.brd: board TXT: the secret field is no hash zorbeln-reg made (a secret written in the "
           "clear?); its gate is turned away\n",
           "warning: zorbeln.brd: board SYN is listed twice; the first line counts\n",
           "ok: zorbeln.brd: 4 board(s), 3 on\n",
       }) {
    EXPECT_NE(all.find(fact), std::string::npos) << fact << "\nin:\n" << all;
  }
  // SYN has a newly made, hashed secret, so no remark on its secret may appear. The warning about
  // the double entry reads "board SYN is" and does not match this search.
  EXPECT_EQ(all.find("board SYN has"), std::string::npos) << all;
  EXPECT_EQ(report.problems, 0) << all;
  EXPECT_EQ(FolderState(), before);

  ASSERT_EQ(::chmod("zorbeln.brd", 0640), 0);
  EXPECT_EQ(Joined(CheckSetup({}, nullptr, nullptr)).find("mode 0640"), std::string::npos);
}

// The public line of a new board, its secret key wiped at once.
std::string NewPublicLine(const char* address, const char* name) {
  // The key is left empty here and filled in by MakeKeyPair below. Each call makes a new pair, so
  // two lines for the same address and name still differ in their key; the case of a member line
  // with another key depends on that.
  LeagueMember member{ParseFtnAddress(address).value(), {}, name};
  SecretKey secret{};
  MakeKeyPair(member.key, secret);
  WipeSecret(secret);
  return PublicLine(member);
}

// A board in a league: each thing a sysop can get wrong in the league's files that the
// league commands refuse is a warning (a visit runs all the same), with its mend where
// there is a plain one, and the command refuses it indeed. The secret key is never
// shown, and a folder in no league gets no line about one.
TEST(SetupCheck, LooksAtTheLeagueFilesOfABoardInALeague) {
  TempFolder folder;
  GoodFolder();
  const std::string none = Joined(CheckSetup({}, nullptr, nullptr));
  for (const char* word : {"league", "zorbeln.key"}) EXPECT_EQ(none.find(word), std::string::npos) << none;

  std::string board;
  // InitLeague returns an empty string on success, else the reason. It writes zorbeln.key and puts
  // this board's public line into board, which the league file and several expected fixes then
  // quote.
  ASSERT_EQ(InitLeague("2:250/2", "Kellari BBS", board), "");
  const std::string key = ReadFile("zorbeln.key");
  // "secret " has 7 characters, and the 128 hex digits of the key follow it. They are kept to
  // search the reports for them.
  const std::string secret = key.substr(key.find("secret ") + 7, 128);
  const std::string here = fs::current_path().string();
  const std::string hub = "member " + NewPublicLine("2:250/1", "Keskus BBS") + "\n";
  // inbound comes last, so a case can drop it by cutting the text at that word.
  const std::string tail = "outbound " + here + "/outb\ninbound " + here + "/inb\n";
  const std::string league = "league Pohjolan liiga\nhub 2:250/1\n" + hub + "member " + board + "\n" + tail;
  // Puts the league files back to a sound state before each case, whatever the last one did to
  // them. An empty table text means that there is no table file yet.
  const auto restore = [&](const std::string& table) {
    // Removing comes before writing for a reason: outb may have become a file, and zorbeln.key may
    // be a link, which a plain write would follow to its target. remove_all takes away the link
    // itself and accepts names that do not exist.
    for (const char* name : {"zorbeln.key", "zorbeln.league", "zorbeln-league.tbl", "outb", "inb"})
      fs::remove_all(name);
    WriteFile("zorbeln.key", key);
    ::chmod("zorbeln.key", 0600);
    WriteFile("zorbeln.league", league);
    if (!table.empty()) WriteFile("zorbeln-league.tbl", table);
    fs::create_directory("outb");
    fs::create_directory("inb");
  };
  restore("");
  PlayerRegister players;
  players.Clear();
  std::string exported;

  const auto before = FolderState();
  // Run before the first export, while there is no table file; this is the one moment when the
  // note about it can be seen.
  std::string all = Joined(CheckSetup({}, nullptr, nullptr));
  EXPECT_EQ(FolderState(), before);
  for (const std::string& fact : std::vector<std::string>{
           "ok: zorbeln.key: the key of board 2:250/2 \"Kellari BBS\", mode 0600 (the secret is not shown)\n",
           "ok: zorbeln.league: the league \"Pohjolan liiga\", hub 2:250/1, 2 members\n",
           "ok: league outbound " + here + "/outb: can be written\n",
           "ok: league inbound " + here + "/inb: can be written\n",
           "note: zorbeln-league.tbl: not there yet; the first league export or import makes it\n",
       }) {
    EXPECT_NE(all.find(fact), std::string::npos) << fact << "\nin:\n" << all;
  }
  // The export creates the table. Its bytes are kept and handed to restore, so each case below
  // starts with a valid table and the report has one fault to name.
  ASSERT_EQ(ExportLeague(players, 1767000000, exported), "");
  const std::string table = ReadFile("zorbeln-league.tbl");
  all = Joined(CheckSetup({}, nullptr, nullptr));
  EXPECT_NE(all.find("ok: zorbeln-league.tbl: sound; this board's season 1\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("warning: "), std::string::npos) << all;

  // The command that is run to prove the warning true. kNeither means that the export succeeds in
  // spite of it, as with an outbound folder that does not exist yet.
  enum Refuser { kExport, kImport, kNeither };
  const std::string refused = "; zorbeln-reg league export and import refuse to run";
  const struct {
    const char* label;
    std::function<void()> spoil;
    std::string warning;  // the whole line
    std::string fix;      // the line under it, or empty where none is
    Refuser refuser;
  } cases[] = {
      {"key readable by others", [] { ::chmod("zorbeln.key", 0640); },
       "warning: zorbeln.key: mode 0640: others than its owner may read the board's secret key" + refused,
       "chmod 600 " + here + "/zorbeln.key", kExport},
      {"key missing", [] { fs::remove("zorbeln.key"); },
       "warning: zorbeln.key: No such file or directory" + refused + " without the board's key",
       "zorbeln-reg league init ADDRESS \"BOARD NAME\" (this board's), and send the public line it prints to the "
       "hub's sysop",
       kExport},
      {"key cut short", [&] { WriteFile("zorbeln.key", key.substr(0, key.find("secret ") + 7 + 100) + "\n"); },
       "warning: zorbeln.key: line 3: the secret key is no 128 hex digits" + refused, "", kExport},
      {"key a link",
       [] {
         // The content and the owner stay the same and the name still leads to the key. What is
         // refused is the link as such.
         fs::rename("zorbeln.key", "elsewhere.key");
         fs::create_symlink("elsewhere.key", "zorbeln.key");
       },
       "warning: zorbeln.key: not a regular file (a link?)" + refused + "; they read the key only from the file itself",
       "", kExport},
      {"league file missing", [] { fs::remove("zorbeln.league"); },
       "warning: zorbeln.league: No such file or directory" + refused,
       "write it as examples/zorbeln.league shows: the league's name, the hub, the member lines the hub's sysop "
       "sends, binkd's outbound and inbound",
       kImport},
      {"league file as league init leaves it", [&] { WriteFile("zorbeln.league", "member " + board + "\n"); },
       "warning: zorbeln.league: no hub line" + refused,
       "add \"hub ZONE:NET/NODE\" (the hub's address), \"outbound DIR\" (binkd's outbound for this board's zone), "
       "\"inbound DIR\" (binkd's secure inbound); see examples/zorbeln.league",
       kExport},
      {"league file without its inbound",
       [&] { WriteFile("zorbeln.league", league.substr(0, league.find("inbound "))); },
       "warning: zorbeln.league: no inbound line" + refused,
       "add \"inbound DIR\" (binkd's secure inbound); see examples/zorbeln.league", kImport},
      {"league file with a second hub", [&] { WriteFile("zorbeln.league", league + "hub 2:250/9\n"); },
       "warning: zorbeln.league: line 7: a second hub line" + refused, "", kExport},
      {"board not a member", [&] { WriteFile("zorbeln.league", "hub 2:250/1\n" + hub + tail); },
       "warning: zorbeln.league: no member line for this board (2:250/2, the address in zorbeln.key)" + refused,
       "add the line \"member " + board + "\", and send it to the hub's sysop", kExport},
      {"board's member line of another key",
       [&] {
         // The address and the name are right, but the key pair is new, so only a comparison with
         // zorbeln.key can reveal the mismatch.
         WriteFile("zorbeln.league",
                   "hub 2:250/1\n" + hub + "member " + NewPublicLine("2:250/2", "Kellari BBS") + "\n" + tail);
       },
       "warning: zorbeln.league: this board's member line (2:250/2) holds another public key than zorbeln.key's" +
           refused,
       "put the line \"member " + board + "\" in its place, and send it to the hub's sysop", kImport},
      {"outbound not there", [] { fs::remove("outb"); },
       "warning: league outbound " + here +
           "/outb: No such file or directory (binkd's outbound, where zorbeln-reg league export attaches the board's "
           "packets)",
       "mkdir -p " + here + "/outb where that is binkd's folder; else mend the outbound line of zorbeln.league",
       kNeither},
      {"outbound a file",
       [] {
         // The folder has to be removed before a file can take its name.
         fs::remove("outb");
         WriteFile("outb", "");
       },
       "warning: league outbound " + here +
           "/outb: is no folder (binkd's outbound, where zorbeln-reg league export attaches the board's packets); "
           "zorbeln-reg league export cannot attach the board's packets",
       "", kExport},
      {"inbound not there", [] { fs::remove("inb"); },
       "warning: league inbound " + here +
           "/inb: No such file or directory (binkd's secure inbound, whose packets zorbeln-reg league import takes, "
           "moves and removes)",
       "mkdir -p " + here + "/inb where that is binkd's folder; else mend the inbound line of zorbeln.league", kImport},
      {"table damaged", [] { WriteFile("zorbeln-league.tbl", "ZORBELIN-LEAGUE-TABLE 1\nseason many\n"); },
       "warning: zorbeln-league.tbl: ", "", kExport},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    restore(table);
    c.spoil();
    const auto spoiled = FolderState();
    const SetupCheckReport report = CheckSetup({}, nullptr, nullptr);
    EXPECT_EQ(FolderState(), spoiled);
    all = Joined(report);
    EXPECT_EQ(report.problems, 0) << all;
    // The first 16 digits are searched for, so that a report showing just a part of the secret is
    // caught as well. They are also present in the case where the key is cut short.
    EXPECT_EQ(all.find(secret.substr(0, 16)), std::string::npos) << all;
    const auto at = std::find_if(report.lines.begin(), report.lines.end(),
                                 [&c](const std::string& line) { return line.starts_with(c.warning); });
    ASSERT_NE(at, report.lines.end()) << all;
    // A warning text that ends in ": " leaves the reason open, as for the damaged table. Its line
    // must then at least end with the words about the refusal.
    if (c.warning.ends_with(": ")) {
      EXPECT_TRUE(at->ends_with(refused)) << *at;
    }
    // The line below the warning, or an empty text when the warning is the last line, so that the
    // report is not read past its end.
    const std::string next = at + 1 == report.lines.end() ? "" : at[1];
    if (c.fix.empty()) {
      EXPECT_FALSE(next.starts_with("  fix: ")) << all;
    } else {
      EXPECT_EQ(next, "  fix: " + c.fix) << all;
    }
    LeagueImport imported;
    // The command itself comes last in the round, because it may write to the folder, and the
    // comparison of the two states above is about the check alone. An empty answer means success
    // and is right for kNeither alone; a reason must come back in the other cases.
    const std::string why =
        c.refuser == kImport ? ImportLeague(1767000100, imported) : ExportLeague(players, 1767000100, exported);
    EXPECT_EQ(why.empty(), c.refuser == kNeither) << why;
  }

  // A key made by root (league init run as root) is closed to the BBS's user; where the
  // folder and all its files are root's, the one chown -R mends it with the rest.
  const passwd* nobody = ::getpwnam("nobody");
  // Changing owners and running as nobody need root, so for other users the test ends here with
  // what it has shown.
  if (::geteuid() != 0 || nobody == nullptr) return;
  restore(table);
  ::chmod(".", 0755);
  // The folder is opened to others for the length of this call, or nobody could not enter it at
  // all. The key keeps mode 0600 and belongs to root, so reading it is what fails.
  all = CheckedAsNobody(nobody);
  ::chmod(".", 0700);
  const std::string denied = "warning: zorbeln.key: Permission denied" + refused + "\n";
  const std::size_t key_at = all.find(denied);
  ASSERT_NE(key_at, std::string::npos) << all;
  const std::size_t fix_at = key_at + denied.size();
  const std::string key_fix = all.substr(fix_at, all.find('\n', fix_at) - fix_at);
  // Whether the key gets the full command or the reference to it depends on which line of the
  // report comes first, so both are accepted. The next expectation makes sure that the full
  // command is given somewhere.
  EXPECT_TRUE(key_fix == "  fix: sudo chown -R nobody: " + here ||
              key_fix == "  fix: the chown -R of the door folder above")
      << all;
  EXPECT_NE(all.find("  fix: sudo chown -R nobody: " + here + "\n"), std::string::npos) << all;
  EXPECT_EQ(all.find(secret.substr(0, 16)), std::string::npos) << all;
  ASSERT_EQ(::chown("zorbeln.usr", nobody->pw_uid, nobody->pw_gid), 0);
  ::chmod(".", 0755);
  // One file of nobody's own ends the case of a folder that is root's throughout, so the key now
  // gets a chown of its own.
  all = CheckedAsNobody(nobody);
  ::chmod(".", 0700);
  EXPECT_NE(all.find("warning: zorbeln.key: Permission denied" + refused + "\n  fix: sudo chown nobody " + here +
                     "/zorbeln.key\n"),
            std::string::npos)
      << all;
}

// A missing file is copied from the installed door folder in the folder's language: the
// one that holds the catalogue line 8 names (so an English folder gets the English list),
// else the Finnish one.
TEST(SetupCheck, AMissingFileComesFromTheInstalledFolderOfTheSameLanguage) {
  TempFolder folder;
  fs::create_directories("usr/bin");
  fs::create_directories("usr/share/zorbelin/door");
  fs::create_directories("usr/share/zorbelin/door-en");
  // An empty file will do: the folder is chosen by the name of the catalogue it holds and not by
  // what is in it.
  WriteFile("usr/share/zorbelin/door-en/zorbeln-en.po", "");
  // The program file is never made. Its path is enough, as the installed folders are looked for in
  // share, beside the bin folder of that path.
  const fs::path program = fs::absolute("usr/bin/zorbelin");
  const std::string finnish = fs::absolute("usr/share/zorbelin/door").string();
  const std::string english = fs::absolute("usr/share/zorbelin/door-en").string();
  // An empty name and a catalogue that no installed folder holds both lead to the Finnish folder.
  // Capitals and a folder in front of the name make no difference to the match:
  // "lang/zorbeln-en.po" finds the English one.
  const struct {
    const char* catalogue;
    std::string folder;
  } cases[] = {
      {"", finnish},
      {"zorbeln-en.po", english},
      {"ZORBELN-EN.PO", english},
      {"lang/zorbeln-en.po", english},
      {"zorbeln-de.po", finnish},
  };
  for (const auto& c : cases) EXPECT_EQ(InstalledDoorFolderBeside(program, c.catalogue), c.folder) << c.catalogue;
  // Nothing is installed beside this path, so the answer is empty and not the Finnish folder, even
  // though the catalogue's name is one that was found before.
  EXPECT_EQ(InstalledDoorFolderBeside(fs::absolute("elsewhere/bin/zorbelin"), "zorbeln-en.po"), "");
}

}  // namespace
}  // namespace zb::test
