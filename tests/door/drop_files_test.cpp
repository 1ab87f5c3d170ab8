// The drop-file readers on files as BBS software writes them, and on files that are not
// drop files at all.
#include "door/drop_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/door_info_fields.hpp"
#include "support/temp_folder.hpp"

namespace zb {
namespace {

// Builds drop files as lists of lines, runs them through the readers and checks the caller's
// record, the two status line texts and the complaints. A problem means the file is refused; a
// warning means it was read in spite of an odd line. Most tests hand the text straight to the
// parsers through Parse, while those on DropFileFolder go through real files to cover name lookup,
// file kinds and line ends. Defaults have to be set before parsing, because fields a format does
// not carry keep what they held.
std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
  std::string out;
  for (const auto& line : lines) out += line + eol;
  return out;
}

// A DOOR.SYS as a PCBoard-style BBS writes it: 52 lines, of which the door reads 31.
std::vector<std::string> DoorSysLines() {
  // Line n of the file is element n-1, which the tests below use to swap single lines.
  // Neighbouring fields of the same kind hold different values, such as the two phone numbers and
  // the four transfer counts, so a reader that is off by one line shows up.
  std::vector<std::string> lines{"COM2:",
                                 "38400",
                                 "8",
                                 "3",
                                 "N",
                                 "Y",
                                 "n",
                                 "Y",
                                 "N",
                                 "Matti Meik\x84l\x84inen",  // CP437 ä
                                 "Helsinki",
                                 "09-123-4567",
                                 "09-765-4321",
                                 "SALASANA",
                                 "110",
                                 "42",
                                 "12/01/26",
                                 "3600",
                                 "60",
                                 "GR",
                                 "24",
                                 "Y",
                                 "1,2,3",
                                 "7",
                                 "12/31/99",
                                 "17",
                                 "X",
                                 "5",
                                 "10",
                                 "100",
                                 "1000"};
  for (int i = 32; i <= 52; ++i) lines.push_back("extra " + std::to_string(i));
  return lines;
}

using test::ExpectFields;

// The record's fields and the facts beside it, by name.
test::Fields FieldsOf(const DropFileFacts& f) {
  test::Fields fields = test::FieldsOf(f.info);
  fields["problem"] = f.problem;
  fields["status_name"] = f.status_name;
  fields["minutes_left_text"] = f.minutes_left_text;
  return fields;
}

// Parses text without touching the disk. Setting the defaults first lets a test tell a field that
// was overwritten with an empty value from one the parser left alone.
DropFileFacts Parse(std::string_view data, bool dorinfo = false) {
  DropFileFacts facts;
  DoorInfoDefaults(facts.info);
  if (dorinfo) {
    ParseDorinfo(data, facts);
  } else {
    ParseDoorSys(data, facts);
  }
  return facts;
}

TEST(DoorSys, ReadsEveryFieldWithCrLfOrLfLineEnds) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(eol));
    ExpectFields(FieldsOf(Parse(Join(DoorSysLines(), eol) + "\x1A")),
                 {
                     {"problem", ""},
                     {"com_port", "2"},
                     {"baud_rate", "38400"},
                     {"parity", "8"},
                     {"node_number", "3"},
                     {"flag_line5", "no"},
                     {"flag_line6", "yes"},
                     {"flag_line7", "yes"},  // a lower-case n counts as yes
                     {"flag_line8", "yes"},
                     {"flag_line9", "no"},
                     {"user_name", "Matti Meik\x84l\x84inen"},
                     {"status_name", "Matti Meik\x84l\x84inen"},
                     {"location", "Helsinki"},
                     {"home_phone", "09-123-4567"},
                     {"data_phone", "09-765-4321"},
                     {"password", "SALASANA"},
                     {"security_level", "110"},
                     {"times_on", "42"},
                     {"last_call_date", "12/01/26"},
                     {"seconds_left", "3600"},
                     {"minutes_left", "60"},
                     {"minutes_left_text", "60"},
                     {"graphics_mode", "GR"},
                     {"page_length", "24"},
                     {"expert", "yes"},
                     {"conferences", "1,2,3"},
                     {"conference_exited_from", "7"},
                     {"expiration_date", "12/31/99"},
                     {"user_record_number", "17"},
                     {"default_protocol", "X"},
                     {"uploads", "5"},
                     {"downloads", "10"},
                     {"daily_download_kilobytes", "100"},
                     {"daily_download_limit_kilobytes", "1000"},
                     {"door32_comm_type", "-1"},
                     {"bbs_name", "this BBS"},  // DOOR.SYS does not carry it
                 });
  }
}

// The port is one digit, taken from the last place but one, where "COM1:" has it. "COM12:"
// therefore gives 2, and "COM1" gives 0 because that place holds the M. A line too short to have
// such a place, or one with a letter there, also gives 0.
TEST(DoorSys, PortIsTheCharacterBeforeTheLast) {
  const struct {
    const char* line;
    int port;
  } cases[] = {{"COM0:", 0}, {"COM1:", 1}, {"COM1", 0}, {"COM12:", 2}, {"", 0}, {"1:", 1}, {"COMx:", 0}};
  for (const auto& c : cases) {
    auto lines = DoorSysLines();
    lines[0] = c.line;
    EXPECT_EQ(Parse(Join(lines, "\r\n")).info.com_port, c.port) << c.line;
  }
}

TEST(DoorSys, TwentyLinesLeaveTheLaterFieldsEmptyAndZero) {
  auto lines = DoorSysLines();
  lines.resize(20);
  ExpectFields(FieldsOf(Parse(Join(lines, "\n"))), {
                                                       {"problem", ""},
                                                       {"graphics_mode", "GR"},  // line 20 is still there
                                                       {"page_length", "0"},
                                                       {"expert", "no"},  // an empty yes/no line reads as no
                                                       {"conferences", ""},
                                                       {"conference_exited_from", "\\0"},
                                                       {"expiration_date", ""},  // not its default 99/99/99
                                                       {"user_record_number", "0"},
                                                       {"default_protocol", "\\0"},  // not its default Z
                                                       {"daily_download_limit_kilobytes", "0"},
                                                   });
}

TEST(DoorSys, CutsLongNamesAndKeepsLowBitsOfNumbers) {
  auto lines = DoorSysLines();
  lines[9] = "Abcdefghijklmnopqrstuvwxyz0123456789";
  lines[3] = "257";     // node number: 8 bits
  lines[18] = "70000";  // minutes left: 16 bits
  lines[14] = "-2";
  lines[1] = "not a number";
  ExpectFields(FieldsOf(Parse(Join(lines, "\r\n"))), {
                                                         {"user_name", "Abcdefghijklmnopqrstuvwxyz0123"},
                                                         {"status_name", "Abcdefghijklmnopqrstuvw"},
                                                         {"node_number", "1"},
                                                         {"minutes_left", std::to_string(70000 - 65536)},
                                                         {"minutes_left_text", "4464"},
                                                         {"security_level", "-2"},
                                                         {"baud_rate", "0"},
                                                     });
}

TEST(Door32Sys, IsReadWhenTheFirstLineIsOneCharacter) {
  const std::vector<std::string> lines{
      "2", "5", "115200", "Mystic BBS v1.12", "42", "Matti Meik\x84l\x84inen", "mm", "100", "45", "1", "3"};
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(eol));
    ExpectFields(FieldsOf(Parse(Join(lines, eol))),
                 {
                     {"problem", ""},
                     {"door32_comm_type", "2"},
                     {"door32_comm_handle", "5"},
                     {"baud_rate", "115200"},
                     {"bbs_name", "Mystic BBS v1.12"},
                     {"user_record_number", "42"},
                     {"user_name", "Matti Meik\x84l\x84inen"},  // the real name, not the alias
                     {"status_name", "Matti Meik\x84l\x84inen"},
                     {"security_level", "100"},
                     {"minutes_left", "45"},
                     {"seconds_left", "2700"},
                     {"minutes_left_text", "45"},
                     {"graphics_mode", "GR"},
                     {"node_number", "3"},
                     {"com_port", "1"},
                 });
  }
}

TEST(Door32Sys, CommTypeAndHandleDecideTheLine) {
  const struct {
    const char* type;
    const char* handle;
    int com_port;
    int handle_read;
  } cases[] = {{"2", "0", 1, 0}, {"2", "-1", 1, -1}, {"1", "4", 1, 4}, {"0", "0", 0, 0}};
  for (const auto& c : cases) {
    const std::vector<std::string> lines{c.type,  c.handle, "0",  "Synchronet", "1", "Sysop",
                                         "sysop", "90",     "30", "0",          "1"};
    const DropFileFacts f = Parse(Join(lines, "\n"));
    EXPECT_EQ(f.problem, "") << c.type << "/" << c.handle;
    EXPECT_EQ(f.info.com_port, c.com_port) << c.type << "/" << c.handle;
    EXPECT_EQ(f.info.door32_comm_handle, c.handle_read);
    EXPECT_EQ(f.info.graphics_mode, "NG");
  }
}

TEST(Dorinfo, ReadsItsTwelveLinesAndLeavesTheRestAtDefaults) {
  const std::vector<std::string> lines{
      "Kuplan BBS", "SYSOP", "",   "COM1", "2400 BAUD,N,8,1", "0", "MATTI", "MEIK\x8EL\x8EINEN",
      "Helsinki",   "1",     "50", " 45",  "extra line"};
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(eol));
    ExpectFields(FieldsOf(Parse(Join(lines, eol), true)), {
                                                              {"problem", ""},
                                                              {"bbs_name", "Kuplan BBS"},
                                                              {"com_port", "1"},
                                                              {"baud_rate", "2400"},
                                                              {"user_name", "MATTI MEIK\x8EL\x8EINEN"},
                                                              {"status_name", "MATTI MEIK\x8EL\x8EINEN"},
                                                              {"location", "Helsinki"},
                                                              {"security_level", "50"},
                                                              {"minutes_left_text", " 45"},  // spaces kept
                                                              {"minutes_left", "45"},
                                                              {"seconds_left", "2700"},
                                                              {"home_phone", "000-000-0000"},
                                                              {"data_phone", "000-000-0000"},
                                                              {"node_number", "1"},
                                                              {"default_protocol", "Z"},
                                                          });
  }
}

TEST(Dorinfo, PortBaudAndMinutesLines) {
  // The baud rate is the text before the last space: "1 2 0 0 BPS" leaves "1 2 0 0", which parses
  // as 1200. Without a space the whole line has to be a number, so "19200" works and "19200BAUD"
  // gives 0.
  const struct {
    const char* port;
    const char* baud;
    const char* minutes;
    int com_port;
    std::int32_t baud_rate;
    int minutes_left, seconds_left;
  } cases[] = {
      {"COM12", "38400 BAUD,N,8,1", "10", 2, 38400, 10, 600},
      {"COM0", "0 BAUD", "1093", 0, 0, 1093, (1093 * 60) & 0xFFFF},  // seconds wrap
      {"", "19200", "-1", 0, 19200, 65535, (-60) & 0xFFFF},          // no space: the whole line
      {"COM2", "19200BAUD", "x", 2, 0, 0, 0},
      {"COM3", "1 2 0 0 BPS", "12345678", 3, 1200, 123456 & 0xFFFF, (123456 * 60) & 0xFFFF},
  };
  // Minutes and seconds both keep 16 bits. 1093 minutes are 65580 seconds, which wrap to 44, and
  // -1 becomes 65535 minutes and 65476 seconds. Of "12345678" the first six characters count:
  // 123456 minutes wrap to 57920.
  for (const auto& c : cases) {
    const std::vector<std::string> lines{"BBS", "", "", c.port, c.baud, "", "A", "B", "", "", "", c.minutes};
    const DropFileFacts f = Parse(Join(lines, "\r\n"), true);
    EXPECT_EQ(f.info.com_port, c.com_port) << c.port;
    EXPECT_EQ(f.info.baud_rate, c.baud_rate) << c.baud;
    EXPECT_EQ(f.info.minutes_left, c.minutes_left) << c.minutes;
    EXPECT_EQ(f.info.seconds_left, c.seconds_left) << c.minutes;
  }
}

TEST(DropFiles, OddLinesAreReadAsTextIsReadAndNamedForTheSysop) {
  // Takes the line number as the warnings print it, counted from 1.
  auto with_line = [](int number, std::string text) {
    auto lines = DoorSysLines();
    lines[static_cast<std::size_t>(number - 1)] = std::move(text);
    return Join(lines, "\r\n");
  };
  auto first = [](std::size_t n) {
    auto lines = DoorSysLines();
    lines.resize(n);
    return Join(lines, "\n");
  };
  const std::string kBlank10 = "line 10 gives no user name; the caller plays under the empty name";
  const struct {
    std::string data;
    bool dorinfo;
    std::string name;
    int minutes;
    std::vector<std::string> warnings;
  } cases[] = {
      {Join(DoorSysLines(), "\r\n"), false, "Matti Meik\x84l\x84inen", 60, {}},
      {"", false, "", 0, {kBlank10}},
      {first(9), false, "", 0, {kBlank10}},
      {with_line(10, "   "), false, "", 60, {kBlank10}},
      // A line of 255 characters is whole; one more is cut, here to the first digit.
      {with_line(19, std::string(253, ' ') + "45"), false, "Matti Meik\x84l\x84inen", 45, {}},
      {with_line(19, std::string(254, ' ') + "45"),
       false,
       "Matti Meik\x84l\x84inen",
       4,
       {"line 19 is longer than 255 characters; cut to 255"}},
      {with_line(3, std::string(4000, '8')),
       false,
       "Matti Meik\x84l\x84inen",
       60,
       {"line 3 is longer than 255 characters; cut to 255"}},
      // No line end at all: one long first line, then nothing.
      {std::string(4000, 'A'), false, "", 0, {"line 1 is longer than 255 characters; cut to 255", kBlank10}},
      // Control bytes are text like any other (a number that holds them does not parse).
      {with_line(19, std::string("6\x01"
                                 "0",
                                 3)),
       false,
       "Matti Meik\x84l\x84inen",
       0,
       {}},
      {with_line(10, "\x1B[2JMatti"), false, "\x1B[2JMatti", 60, {}},
      {Join({"2", "0", "0", "BBS", "1", " "}, "\n"),
       false,
       "",
       0,
       {"line 6 gives no user name; the caller plays under the empty name"}},
      {Join({"BBS", "", "", "COM1", "0 BAUD", "", "", "", "", "", "", "7"}, "\n"),
       true,
       "",
       7,
       {"lines 7 and 8 give no user name; the caller plays under the empty name"}},
      // The joined name is cut to 30 before it is judged: 30 spaces and a surname are blank.
      {Join({"BBS", "", "", "COM1", "0 BAUD", "", std::string(30, ' '), "VIRTANEN"}, "\n"),
       true,
       "",
       0,
       {"lines 7 and 8 give no user name; the caller plays under the empty name"}},
  };
  for (const auto& c : cases) {
    const DropFileFacts f = Parse(c.data, c.dorinfo);
    // Some of these files run to thousands of bytes, so a failure message shows the first 40.
    const std::string what = c.data.substr(0, 40);
    // Nothing in this table is a reason to refuse the file, not even empty data.
    EXPECT_EQ(f.problem, "") << what;
    EXPECT_EQ(f.info.user_name, c.name) << what;
    EXPECT_EQ(f.status_name, c.name.substr(0, 23)) << what;
    EXPECT_EQ(f.info.minutes_left, c.minutes) << what;
    // The whole list is compared, order included, so an extra warning fails the test as a missing
    // one does.
    EXPECT_EQ(f.warnings, c.warnings) << what;
  }
}

// The name each BBS's file gives by default and with players keyed by the alias field:
// one caller is one name across DOOR32.SYS, DOOR.SYS and DORINFOx.DEF only by the alias.
TEST(DropFiles, AliasFieldOfEachFormat) {
  auto door_sys = [](std::size_t lines_kept, const char* line10, const char* line36) {
    auto lines = DoorSysLines();
    lines[9] = line10;
    lines[35] = line36;
    lines.resize(lines_kept);
    return Join(lines, "\n");
  };
  const std::string kNoAlias = "the alias field is empty; the caller plays under the name \"Seppo Testaaja\"";
  const struct {
    const char* what;
    std::string data;
    bool dorinfo;
    std::string name, alias_name;
    std::vector<std::string> alias_warnings;
  } cases[] = {
      {"Synchronet DOOR32.SYS",
       Join({"0", "-1", "115200", "Synchronet BBS for Linux Version 3.22", "1", "Seppo Testaaja", "Sepi", "50", "60",
             "1", "1"},
            "\n"),
       false,
       "Seppo Testaaja",
       "Sepi",
       {}},
      {"DOOR32.SYS without an alias",
       Join({"2", "4", "0", "BBS", "1", "Seppo Testaaja", "  ", "50", "60", "1", "1"}, "\r\n"),
       false,
       "Seppo Testaaja",
       "Seppo Testaaja",
       {kNoAlias}},
      {"Synchronet GAP (extended) DOOR.SYS", door_sys(52, "Sepi", "Sepi"), false, "Sepi", "Sepi", {}},
      {"DOOR.SYS, real name on line 10", door_sys(52, "Seppo Testaaja", "Sepi"), false, "Seppo Testaaja", "Sepi", {}},
      {"DOOR.SYS of 31 lines", door_sys(31, "Sepi", "unread"), false, "Sepi", "Sepi", {}},
      {"DOOR.SYS, line 36 blank", door_sys(52, "Sepi", ""), false, "Sepi", "Sepi", {}},
      {"ENiGMA DORINFO1.DEF",
       Join({"BBS", "A", "B", "COM1", "0 BAUD", "0", "Sepi", "Sepi", "", "1", "50", "60"}, "\r\n"),
       true,
       "Sepi Sepi",
       "Sepi",
       {}},
      {"DORINFO1.DEF with first and last name",
       Join({"BBS", "A", "B", "COM1", "0 BAUD", "0", "SEPPO", "TESTAAJA", "", "1", "50", "60"}, "\r\n"),
       true,
       "SEPPO TESTAAJA",
       "SEPPO TESTAAJA",
       {}},
  };
  for (const auto& c : cases) {
    DropFileFacts f = Parse(c.data, c.dorinfo);
    EXPECT_EQ(f.info.user_name, c.name) << c.what;
    EXPECT_EQ(f.status_name, c.name.substr(0, 23)) << c.what;
    UseAliasAsName(f);
    EXPECT_EQ(f.info.user_name, c.alias_name) << c.what;
    EXPECT_EQ(f.status_name, c.alias_name.substr(0, 23)) << c.what;
    EXPECT_EQ(f.warnings, c.alias_warnings) << c.what;
  }
}

TEST(DropFiles, AnUnknownCommTypeIsRefused) {
  for (const char* type : {"7", "x", "-"}) {
    EXPECT_EQ(Parse(Join({type, "0", "0", "BBS", "1", "Name"}, "\n")).problem,
              "line 1, the comm type, is not 0, 1 or 2")
        << type;
  }
}

// A fresh folder as the current directory for one test.
class DropFileFolder : public ::testing::Test {
 protected:
  // The names are relative and land in the folder below, apart from whatever the tests were
  // started in.
  static void Write(const std::string& name, const std::string& data) { test::WriteFile(name, data); }

 private:
  // GoogleTest builds a new fixture object for each test, so files written by one are not there
  // for the next.
  test::TempFolder folder_;
};

// Each file is asked for in the other case than it was written in, once in each direction, and
// door.sys also under its exact name. An empty name must not match the folder itself, and
// door32.sys must not be taken for door.sys.
TEST_F(DropFileFolder, FindsFilesWhateverTheirCase) {
  Write("door.sys", Join(DoorSysLines(), "\r\n"));
  Write("DORINFO1.DEF", Join({"BBS", "", "", "COM1", "0 BAUD", "", "A", "B", "", "", "", "5"}, "\r\n"));
  EXPECT_TRUE(FileExists("DOOR.SYS"));
  EXPECT_TRUE(FileExists("door.sys"));
  EXPECT_TRUE(FileExists("dorinfo1.def"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("door32.sys"));
  EXPECT_FALSE(FileExists("."));  // a folder is no text file
}

TEST_F(DropFileFolder, OnlyARegularFileIsRead) {
  ASSERT_EQ(::mkfifo("door.sys", 0600), 0);
  // A FIFO nobody writes to would hold the open; /dev/zero would never end.
  for (const char* name : {"door.sys", "/dev/zero", "/dev/null"}) {
    DropFileFacts facts;
    DoorInfoDefaults(facts.info);
    ReadDoorSys(name, facts);
    // Each of these names exists, so the refusal has to come from the kind of file, and before any
    // read that could block or go on without end.
    EXPECT_EQ(facts.problem, "is not a regular file") << name;
    // No defaults are set here because the problem text is the one field looked at.
    DropFileFacts dorinfo;
    ReadDorinfo(name, dorinfo);
    EXPECT_EQ(dorinfo.problem, "is not a regular file") << name;
  }
  // A link to a regular file is that file.
  Write("real.sys", Join(DoorSysLines(), "\n"));
  // The kind is judged after following the link; judging the link itself would refuse it. The port
  // read below proves that the target's lines came through.
  ASSERT_EQ(::symlink("real.sys", "link.sys"), 0);
  DropFileFacts linked;
  DoorInfoDefaults(linked.info);
  ReadDoorSys("link.sys", linked);
  EXPECT_EQ(linked.problem, "");
  EXPECT_EQ(linked.info.com_port, 2);
}

TEST_F(DropFileFolder, ALastLineWithoutItsEndIsALine) {
  Write("short.def", "BBS\r\n\r\n\r\nCOM3\r\n300 BAUD\r\n\r\nANNA\r\nKOIVU\r\nOulu\r\n1\r\n5\r\n 90");
  DropFileFacts dorinfo;
  DoorInfoDefaults(dorinfo.info);
  ReadDorinfo("short.def", dorinfo);
  EXPECT_EQ(dorinfo.info.user_name, "ANNA KOIVU");
  EXPECT_EQ(dorinfo.minutes_left_text, " 90");
  EXPECT_EQ(dorinfo.info.com_port, 3);
  // A missing final line end is no oddity worth telling the sysop about.
  EXPECT_TRUE(dorinfo.warnings.empty());
}

TEST_F(DropFileFolder, ReadersTakeTheNamedFile) {
  Write("DOOR.SYS", Join(DoorSysLines(), "\n"));
  Write("dorinfo1.def", Join({"BBS", "", "", "COM1", "0 BAUD", "", "A", "B", "", "", "", "5"}, "\r\n"));
  DropFileFacts door_sys;
  DoorInfoDefaults(door_sys.info);
  // The file was written as DOOR.SYS. The reader finds it by itself, so callers need not look up
  // the real spelling first; the DORINFO reader below does the same from capitals to small
  // letters.
  ReadDoorSys("door.sys", door_sys);
  EXPECT_EQ(door_sys.info.com_port, 2);
  DropFileFacts dorinfo;
  DoorInfoDefaults(dorinfo.info);
  ReadDorinfo("DORINFO1.DEF", dorinfo);
  EXPECT_EQ(dorinfo.info.user_name, "A B");
  EXPECT_EQ(dorinfo.minutes_left_text, "5");
}

}  // namespace
}  // namespace zb
