// The door under Synchronet's Standard I/O as Synchronet hands a caller over: its
// DOOR32.SYS and DOOR.SYS with LF ends, TERM=pc3, the caller's pty left cooked.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "register/player_register.hpp"
#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

// DOOR32.SYS for Standard I/O: comm type 0, handle -1, the real name on line 6 and the
// alias on line 7.
std::string SynchronetDoor32(const std::string& real_name, const std::string& alias) {
  std::string out;
  for (const std::string& line : {std::string("0"), std::string("-1"), std::string("115200"),
                                  std::string("Synchronet BBS for Linux Version 3.22"), std::string("1"), real_name,
                                  alias, std::string("50"), std::string("0"), std::string("1"), std::string("1")}) {
    out += line + "\n";
  }
  return out;
}

// "GAP (extended) DOOR.SYS (52 lines)": COM1: on line 1 and the alias as the name.
std::string SynchronetDoorSys(const std::string& alias) {
  std::string text = DoorSys(1, alias, 0, "\n");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  lines[35] = alias;
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// The words after the program on each "Command Line" of examples/synchronet.txt, in order.
std::vector<std::vector<std::string>> ExampleCommandLines() {
  std::ifstream in(std::string(ZORBELIN_SOURCE_DIR) + "/examples/synchronet.txt");
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first, second, program;
    words >> first >> second >> program;
    if (first != "Command" || second != "Line") continue;
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    lines.push_back(args);
  }
  return lines;
}

// The example's command lines as Synchronet runs them: %f the drop file's path, the
// socket or the pty as the I/O method hands the caller over.
TEST(SynchronetExample, CommandLinesPlayAsWritten) {
  const auto command_lines = ExampleCommandLines();
  ASSERT_EQ(command_lines.size(), 3u) << "the socket, the standard I/O and the screen reader's command line";
  const struct {
    const char* what;
    std::size_t command_line;
    LineKind kind;
    const char* drop_file;
    std::function<std::string()> contents;
    const char* question = kAnsiQuestion;
  } cases[] = {
      {"Socket, Door32.sys", 0, LineKind::kInheritedSocket, "DOOR32.SYS",
       [] { return Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", 0, "\n"); }},
      {"Standard, Door32.sys", 1, LineKind::kStdioPty, "DOOR32.SYS",
       [] { return SynchronetDoor32("Seppo Testaaja", "Sepi"); }},
      {"Standard, GAP (extended) DOOR.SYS", 1, LineKind::kStdioPty, "DOOR.SYS",
       [] { return SynchronetDoorSys("Sepi"); }},
      {"Socket, Door32.sys, screen reader", 2, LineKind::kInheritedSocket, "DOOR32.SYS",
       [] { return Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", 0, "\n"); }, kPlainQuestion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DoorFolder folder;
    folder.Write(c.drop_file, c.contents());
    std::vector<std::string> args = command_lines[c.command_line];
    for (std::string& word : args) {
      if (word == "%f") word = folder.PathOf(c.drop_file).string();
    }
    DoorRun run(folder, c.kind);
    run.SetEnvironment({"TERM=pc3"});
    run.Start(args);
    ASSERT_TRUE(run.WaitForText(c.question)) << Dump(run.Screen()) << run.SysopLog();
    EXPECT_EQ(run.Received().find(Cp("Using Quelvon")), std::string::npos) << "the sysop's status line";
    run.Send("K");
    ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen()) << run.SysopLog();
    EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  }
}

// One visit under Standard I/O with no minutes left: the ANSI answer, then the farewell.
void VisitThrough(const DoorFolder& folder, const std::string& drop_file, const std::string& contents) {
  folder.Write(drop_file, contents);
  DoorRun run(folder, LineKind::kStdioPty);
  run.SetEnvironment({"TERM=pc3"});
  run.Start({"/D2", folder.PathOf(drop_file).string(), "/Pstdio"});
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen()) << run.SysopLog();
  run.Send("K");
  ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen()) << run.SysopLog();
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
}

std::vector<std::string> Players(const DoorFolder& folder) {
  const auto file = folder.Read("zorbeln.usr");
  if (!file || file->size() != kRegisterSize) return {"(no register)"};
  auto players = std::make_unique<PlayerRegister>();
  std::copy(file->begin(), file->end(), reinterpret_cast<char*>(players->Raw().data()));
  std::vector<std::string> names;
  for (int record = 1; record <= kRecordCount; ++record) {
    if (players->DayStamp(record) != 0) names.push_back(players->Name(record));
  }
  return names;
}

// A board that moves from DOOR32.SYS to DOOR.SYS (or offers both) meets each caller under
// the real name in one and the alias in the other; zorbeln.cfg line 10 "alias" makes them
// one player.
TEST(SynchronetCaller, OnePlayerAcrossDropFileTypesWhenKeyedByAlias) {
  const struct {
    const char* line10;
    std::vector<std::string> players;
  } cases[] = {
      {"", {"SEPPO TESTAAJA", "SEPI"}},
      {"alias", {"SEPI"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("line 10: ") + c.line10);
    DoorFolder folder;
    folder.Write("zorbeln.cfg", *folder.Read("zorbeln.cfg") + "\r\n\r\n\r\n" + c.line10 + "\r\n");
    VisitThrough(folder, "DOOR32.SYS", SynchronetDoor32("Seppo Testaaja", "Sepi"));
    VisitThrough(folder, "DOOR.SYS", SynchronetDoorSys("Sepi"));
    EXPECT_EQ(Players(folder), c.players);
  }
}

// Standard I/O with DOOR32.SYS comm type 0 and no /P is a local game on the pty
// Synchronet gives the door. With no terminfo for pc3 the console is drawn in plain ANSI:
// the caller sees it at once, and one key answers.
TEST(SynchronetStandardIo, WithoutPortSwitchTheLocalConsoleIsDrawnInPlainAnsi) {
  DoorFolder folder;
  folder.Write("DOOR32.SYS", SynchronetDoor32("Seppo Testaaja", "Sepi"));
  DoorRun run(folder, LineKind::kStdioPty);
  run.SetEnvironment({"TERM=pc3"});
  run.Start({"/D2", folder.PathOf("DOOR32.SYS").string()});
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen()) << run.SysopLog();
  EXPECT_TRUE(run.Screen().Shows(kBanner)) << Dump(run.Screen());
  // The console's own status line: the name of DOOR32.SYS line 6, white on blue.
  EXPECT_NE(run.Screen().Row(25).find("Seppo Testaaja"), std::string::npos) << Dump(run.Screen());
  EXPECT_EQ(run.Screen().Colours(1, 25), (PcColours{15, 1}));
  // Code page 437 as pc3 expects, no UTF-8: the status line's frame is byte B3.
  EXPECT_NE(run.Received().find('\xB3'), std::string::npos);
  EXPECT_EQ(run.Received().find("\xE2\x94\x82"), std::string::npos);
  run.Send("K");
  ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen()) << run.SysopLog();
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  EXPECT_TRUE(run.PtyIsCooked());
}

// Control bytes in a drop file's name reach the plain ANSI console's cells, never its
// terminal as commands: an ESC there would let the file drive the sysop's screen.
TEST(SynchronetStandardIo, ControlBytesOfANameDoNotReachThePlainAnsiTerminal) {
  DoorFolder folder;
  folder.Write("DOOR32.SYS", SynchronetDoor32("A\x1b[2J\x1b]0;X\x07Z", "Sepi"));
  DoorRun run(folder, LineKind::kStdioPty);
  run.SetEnvironment({"TERM=pc3"});
  run.Start({"/D2", folder.PathOf("DOOR32.SYS").string()});
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen()) << run.SysopLog();
  EXPECT_EQ(run.Received().find("\x1b]"), std::string::npos);
  EXPECT_EQ(run.Received().find("A\x1b[2J"), std::string::npos);
  EXPECT_NE(run.Screen().Row(25).find("A [2J ]0;X Z"), std::string::npos) << Dump(run.Screen());
  run.Send("e");
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
}

// A local game nobody can play on ends at once, with one line for the sysop and a failing
// exit code, never a silent wait for a key.
TEST(SynchronetStandardIo, ALocalGameWithoutAConsoleEndsAtOnce) {
  const struct {
    const char* what;
    LineKind stdio;  // a pty on stdin/stdout, or /dev/null and a file (socket I/O)
    const char* term;
    const char* cause;
  } cases[] = {
      {"socket I/O", LineKind::kLoopbackTcp, "TERM=pc3", "stdin and stdout are not a terminal"},
      {"a dumb terminal", LineKind::kStdioPty, "TERM=dumb", "the terminal (TERM=dumb) cannot place the cursor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DoorFolder folder;
    folder.Write("DOOR32.SYS", SynchronetDoor32("Seppo Testaaja", "Sepi"));
    DoorRun run(folder, c.stdio);
    run.SetEnvironment({c.term});
    run.Start({"/D2", folder.PathOf("DOOR32.SYS").string()});
    EXPECT_EQ(run.WaitForExit(), 1);
    EXPECT_EQ(run.SysopLog(), std::string("Zorbelin: a local game needs the sysop's terminal, and ") + c.cause +
                                  "; for a caller on stdin/stdout give /Pstdio, for one on a socket its /P\n");
    EXPECT_FALSE(folder.Read("zorbeln.usr").has_value());
  }
}

}  // namespace
}  // namespace zb::e2e
