// The drop-file readers on files as BBS software writes them, and on files that are not
// drop files at all.
#include "door/drop_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace zb {
namespace {

std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
  std::string out;
  for (const auto& line : lines) out += line + eol;
  return out;
}

// A DOOR.SYS as a PCBoard-style BBS writes it: 52 lines, of which the door reads 31.
std::vector<std::string> DoorSysLines() {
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
    const DropFileFacts f = Parse(Join(DoorSysLines(), eol) + "\x1A");
    const DoorInfo& i = f.info;
    EXPECT_EQ(f.problem, "");
    EXPECT_EQ(i.com_port, 2);
    EXPECT_EQ(i.baud_rate, 38400);
    EXPECT_EQ(i.parity, 8);
    EXPECT_EQ(i.node_number, 3);
    EXPECT_FALSE(i.flag_line5);
    EXPECT_TRUE(i.flag_line6);
    EXPECT_TRUE(i.flag_line7);  // a lower-case n counts as yes
    EXPECT_TRUE(i.flag_line8);
    EXPECT_FALSE(i.flag_line9);
    EXPECT_EQ(i.user_name, "Matti Meik\x84l\x84inen");
    EXPECT_EQ(f.status_name, "Matti Meik\x84l\x84inen");
    EXPECT_EQ(i.location, "Helsinki");
    EXPECT_EQ(i.home_phone, "09-123-4567");
    EXPECT_EQ(i.data_phone, "09-765-4321");
    EXPECT_EQ(i.password, "SALASANA");
    EXPECT_EQ(i.security_level, 110);
    EXPECT_EQ(i.times_on, 42);
    EXPECT_EQ(i.last_call_date, "12/01/26");
    EXPECT_EQ(i.seconds_left, 3600);
    EXPECT_EQ(i.minutes_left, 60);
    EXPECT_EQ(f.minutes_left_text, "60");
    EXPECT_EQ(i.graphics_mode, "GR");
    EXPECT_EQ(i.page_length, 24);
    EXPECT_TRUE(i.expert);
    EXPECT_EQ(i.conferences, "1,2,3");
    EXPECT_EQ(i.conference_exited_from, '7');
    EXPECT_EQ(i.expiration_date, "12/31/99");
    EXPECT_EQ(i.user_record_number, 17);
    EXPECT_EQ(i.default_protocol, 'X');
    EXPECT_EQ(i.uploads, 5);
    EXPECT_EQ(i.downloads, 10);
    EXPECT_EQ(i.daily_download_kilobytes, 100);
    EXPECT_EQ(i.daily_download_limit_kilobytes, 1000);
    EXPECT_EQ(i.door32_comm_type, -1);
    EXPECT_EQ(i.bbs_name, "this BBS");  // DOOR.SYS does not carry it
  }
}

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
  const DropFileFacts f = Parse(Join(lines, "\n"));
  EXPECT_EQ(f.problem, "");
  EXPECT_EQ(f.info.graphics_mode, "GR");  // line 20 is still there
  EXPECT_EQ(f.info.page_length, 0);
  EXPECT_FALSE(f.info.expert);  // an empty yes/no line reads as no
  EXPECT_EQ(f.info.conferences, "");
  EXPECT_EQ(f.info.conference_exited_from, '\0');
  EXPECT_EQ(f.info.expiration_date, "");  // not its default 99/99/99
  EXPECT_EQ(f.info.user_record_number, 0);
  EXPECT_EQ(f.info.default_protocol, '\0');  // not its default Z
  EXPECT_EQ(f.info.daily_download_limit_kilobytes, 0);
}

TEST(DoorSys, CutsLongNamesAndKeepsLowBitsOfNumbers) {
  auto lines = DoorSysLines();
  lines[9] = "Abcdefghijklmnopqrstuvwxyz0123456789";
  lines[3] = "257";     // node number: 8 bits
  lines[18] = "70000";  // minutes left: 16 bits
  lines[14] = "-2";
  lines[1] = "not a number";
  const DropFileFacts f = Parse(Join(lines, "\r\n"));
  EXPECT_EQ(f.info.user_name, "Abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(f.status_name, "Abcdefghijklmnopqrstuvw");
  EXPECT_EQ(f.info.node_number, 1);
  EXPECT_EQ(f.info.minutes_left, 70000 - 65536);
  EXPECT_EQ(f.minutes_left_text, "4464");
  EXPECT_EQ(f.info.security_level, -2);
  EXPECT_EQ(f.info.baud_rate, 0);
}

TEST(Door32Sys, IsReadWhenTheFirstLineIsOneCharacter) {
  const std::vector<std::string> lines{
      "2", "5", "115200", "Mystic BBS v1.12", "42", "Matti Meik\x84l\x84inen", "mm", "100", "45", "1", "3"};
  for (const char* eol : {"\r\n", "\n"}) {
    const DropFileFacts f = Parse(Join(lines, eol));
    EXPECT_EQ(f.problem, "");
    EXPECT_EQ(f.info.door32_comm_type, 2);
    EXPECT_EQ(f.info.door32_comm_handle, 5);
    EXPECT_EQ(f.info.baud_rate, 115200);
    EXPECT_EQ(f.info.bbs_name, "Mystic BBS v1.12");
    EXPECT_EQ(f.info.user_record_number, 42);
    EXPECT_EQ(f.info.user_name, "Matti Meik\x84l\x84inen");  // the real name, not the alias
    EXPECT_EQ(f.status_name, "Matti Meik\x84l\x84inen");
    EXPECT_EQ(f.info.security_level, 100);
    EXPECT_EQ(f.info.minutes_left, 45);
    EXPECT_EQ(f.info.seconds_left, 2700);
    EXPECT_EQ(f.minutes_left_text, "45");
    EXPECT_EQ(f.info.graphics_mode, "GR");
    EXPECT_EQ(f.info.node_number, 3);
    EXPECT_EQ(f.info.com_port, 1);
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
    const DropFileFacts f = Parse(Join(lines, eol), true);
    EXPECT_EQ(f.problem, "");
    EXPECT_EQ(f.info.bbs_name, "Kuplan BBS");
    EXPECT_EQ(f.info.com_port, 1);
    EXPECT_EQ(f.info.baud_rate, 2400);
    EXPECT_EQ(f.info.user_name, "MATTI MEIK\x8EL\x8EINEN");
    EXPECT_EQ(f.status_name, "MATTI MEIK\x8EL\x8EINEN");
    EXPECT_EQ(f.info.location, "Helsinki");
    EXPECT_EQ(f.info.security_level, 50);
    EXPECT_EQ(f.minutes_left_text, " 45");  // spaces kept
    EXPECT_EQ(f.info.minutes_left, 45);
    EXPECT_EQ(f.info.seconds_left, 2700);
    EXPECT_EQ(f.info.home_phone, "000-000-0000");
    EXPECT_EQ(f.info.data_phone, "000-000-0000");
    EXPECT_EQ(f.info.node_number, 1);
    EXPECT_EQ(f.info.default_protocol, 'Z');
  }
}

TEST(Dorinfo, PortBaudAndMinutesLines) {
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
  for (const auto& c : cases) {
    const std::vector<std::string> lines{"BBS", "", "", c.port, c.baud, "", "A", "B", "", "", "", c.minutes};
    const DropFileFacts f = Parse(Join(lines, "\r\n"), true);
    EXPECT_EQ(f.info.com_port, c.com_port) << c.port;
    EXPECT_EQ(f.info.baud_rate, c.baud_rate) << c.baud;
    EXPECT_EQ(f.info.minutes_left, c.minutes_left) << c.minutes;
    EXPECT_EQ(f.info.seconds_left, c.seconds_left) << c.minutes;
  }
}

TEST(DropFiles, RefuseWhatIsNotADropFile) {
  const std::string good = Join(DoorSysLines(), "\r\n");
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
  const struct {
    std::string data;
    bool dorinfo;
    const char* problem;
  } cases[] = {
      {"", false, "line 10 gives no user name"},
      {first(9), false, "line 10 gives no user name"},
      {with_line(10, "   "), false, "line 10 gives no user name"},
      {std::string(4000, 'A'), false, "has no line ends"},
      {with_line(3, std::string(256, '8')), false, "line 3 is longer than 255 characters"},
      {with_line(12, std::string("09\0"
                                 "123",
                                 6)),
       false, "line 12 holds binary bytes"},
      {with_line(5, "\x1B[0m"), false, "line 5 holds binary bytes"},
      {Join({"7", "0", "0", "BBS", "1", "Name"}, "\n"), false, "line 1, the comm type, is not 0, 1 or 2"},
      {Join({"2", "0", "0", "BBS", "1", ""}, "\n"), false, "line 6 gives no user name"},
      {Join({"BBS", "", "", "COM1", "0 BAUD", "", "", ""}, "\n"), true, "lines 7 and 8 give no user name"},
      {std::string("BBS\r\n\r\n\r\nCOM1\r\n\x01\x02\r\n"), true, "line 5 holds binary bytes"},
      // The joined name is cut to 30 before it is judged: 30 spaces and a surname are blank.
      {Join({"BBS", "", "", "COM1", "0 BAUD", "", std::string(30, ' '), "VIRTANEN"}, "\n"), true,
       "lines 7 and 8 give no user name"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.data, c.dorinfo).problem, c.problem) << c.problem;
  // Bytes after the lines a reader takes are never looked at.
  EXPECT_EQ(Parse(good + std::string("\0\0\x01", 3) + std::string(1000, 'x')).problem, "");
  EXPECT_EQ(Parse(with_line(10, "A\tB")).problem, "");  // a tab is text
}

// A fresh folder as the current directory for one test.
class DropFileFolder : public ::testing::Test {
 protected:
  static void Write(const std::string& name, const std::string& data) { test::WriteFile(name, data); }

 private:
  test::TempFolder folder_;
};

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

TEST_F(DropFileFolder, ReadersTakeTheNamedFile) {
  Write("DOOR.SYS", Join(DoorSysLines(), "\n"));
  Write("dorinfo1.def", Join({"BBS", "", "", "COM1", "0 BAUD", "", "A", "B", "", "", "", "5"}, "\r\n"));
  DropFileFacts door_sys;
  DoorInfoDefaults(door_sys.info);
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
