// The door start-up from the command line: run types, refusals, the caller's line, the
// greeting and the ANSI question; the usage screen's cells; the stdio check.
#include "door/startup.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "door/catalogue.hpp"
#include "door/line_setup.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "support/fakes.hpp"
#include "support/golden.hpp"
#include "support/temp_folder.hpp"

namespace zb::test {
namespace {

// Thirteen characters, a length the title_text check further down relies on.
const char* const kTitle = "ZORBELIN 1.04";
// The path the program is started under; the refusal text in kRunLine repeats it, so the two must
// agree.
const char* const kProgram = "/bbs/doors/zorbelin";

// The last line gets its line end too, and an empty string becomes an empty line, which keeps the
// line numbers of a drop file right.
std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
  std::string out;
  for (const auto& line : lines) out += line + eol;
  return out;
}

// Strips spaces at the right end only, so the minutes text " 45" keeps its leading space and can
// be compared with it.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One start-up on fakes, in a fresh current folder; the caller's line is the fixture's
// scripted line unless the factory is told to fail.
class StartupTest : public ::testing::Test {
 protected:
  // Runs the start-up; the exit code when it ended the program, nullopt when it returned.
  std::optional<int> Run(const std::vector<std::string>& args, bool ansi_required = true) {
    // The request is recorded before the factory decides to fail, so a failed attempt is counted
    // as well.
    const LineFactory factory = [this](const LineRequest& request, LinePlan& plan) -> std::shared_ptr<Line> {
      requests.push_back(request);
      if (!factory_cause.empty()) {
        plan.cause = factory_cause;
        return nullptr;
      }
      // The line is a member of the fixture, so the shared_ptr gets a deleter that does nothing;
      // the usual one would delete an object that was not made with new.
      return std::shared_ptr<Line>(&f.line, [](Line*) {});
    };
    try {
      // The start-up ends the program by throwing ProgramExit. Run turns that into a value, so a
      // test can tell exit code 0 from a start-up that returned normally.
      DoorStartup(f.door, args, kProgram, kTitle, ansi_required, factory);
    } catch (const ProgramExit& stop) {
      sysop_message = stop.sysop_message;
      return stop.code;
    }
    return std::nullopt;
  }

  DoorFixture f;
  // One element for each time the start-up asked for a line. An empty vector shows that a local
  // session or a refusal never got that far.
  std::vector<LineRequest> requests;
  std::string factory_cause;
  // Written only when ProgramExit arrives; a run that returns normally leaves the text of an
  // earlier one in place.
  std::string sysop_message;

 private:
  // Drop files are written and named by relative paths, so each test depends on this folder being
  // the current one.
  TempFolder folder_;
};

std::vector<std::string> DoorSys(const std::string& port_line) {
  std::vector<std::string> lines{
      port_line, "38400", "8", "1",        "N",    "Y",  "N",  "Y",  "N", "Matti Meik\x84l\x84inen", "Helsinki", "", "",
      "",        "110",   "4", "12/01/26", "1800", "30", "GR", "24", "N"};
  return lines;
}

const std::string kRunLine =
    "Aja /bbs/doors/zorbelin ilman parametrejä tai parametrin /? kanssa.";  // UTF-8, as the screen shows it

// A non-empty refusal selects the refusal checks and the fields after it are not looked at; with
// an empty one the start-up has to complete.
struct StartCase {
  const char* what;
  std::vector<std::string> args;
  // Outcome: exit code 0 with these console lines (UTF-8), or a completed start-up.
  std::vector<std::string> refusal;
  std::string user_name;
  // Kept apart from the number because the text is shown as it was given: /T70000 shows "70000"
  // while the minutes become 4464.
  std::string minutes_text;
  int minutes = 0;
  int seconds = 0;
  // 255 stands for a local session: no line is asked for and door.line stays null.
  int active_port = 255;
  std::vector<std::string> notes;  // lines for the sysop (UTF-8)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartCase. A failing case is then printed by its name, not as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

StartCase Refused(const char* what, std::vector<std::string> args, std::vector<std::string> lines) {
  StartCase c;
  c.what = what;
  c.args = std::move(args);
  c.refusal = std::move(lines);
  return c;
}

// The port defaults to 255, so a case that names no port is a local one.
StartCase Started(const char* what, std::vector<std::string> args, std::string name, std::string minutes_text,
                  int minutes, int seconds, int active_port = 255) {
  StartCase c;
  c.what = what;
  c.args = std::move(args);
  c.user_name = std::move(name);
  c.minutes_text = std::move(minutes_text);
  c.minutes = minutes;
  c.seconds = seconds;
  c.active_port = active_port;
  return c;
}

// Wraps a Started case and adds the notes the sysop must see; for cases without it the list of
// notes has to be empty.
StartCase Warned(StartCase c, std::vector<std::string> notes) {
  c.notes = std::move(notes);
  return c;
}

// The second base lets TEST_P cases run on the plain fixture, so they share Run with the TEST_F
// tests.
class StartupCases : public StartupTest, public ::testing::WithParamInterface<StartCase> {};

// Every case gets the same set of files, so the command line alone decides the outcome.
TEST_P(StartupCases, RunTypesAndRefusals) {
  const StartCase& c = GetParam();
  WriteFile("door.sys", Join(DoorSys("COM2:"), "\r\n"));
  WriteFile("local.sys", Join(DoorSys("COM0:"), "\n"));
  // The minutes stand on the twelfth line with a leading space, which the status text is expected
  // to keep.
  WriteFile("DORINFO1.DEF", Join({"Kuplan BBS", "SYSOP", "", "COM1", "2400 BAUD,N,8,1", "0", "MATTI", "VIRTANEN",
                                  "Turku", "1", "50", " 45"},
                                 "\r\n"));
  // The second line is the handle, the sixth the name and the ninth the minutes. The format has no
  // COM port number, and the cases expect port 1 for a caller who is not local.
  WriteFile("door32.sys", Join({"2", "5", "115200", "Mystic", "7", "Liisa", "lii", "20", "25", "1", "2"}, "\n"));
  WriteFile("local32.sys", Join({"0", "0", "0", "Mystic", "7", "Sysop", "sys", "255", "90", "1", "1"}, "\r\n"));
  WriteFile("garbage.sys", std::string("COM1:\r\n\0\0\0\x01\x02\r\n", 14) + std::string(40, '\n'));
  // K answers yes to the ANSI question. It is due only after 1000 ms because keys already waiting
  // when the question comes up are thrown away.
  f.keyboard.Type("K", 1000);

  const std::optional<int> code = Run(c.args);
  if (!c.refusal.empty()) {
    ASSERT_EQ(code, 0);
    for (std::size_t i = 0; i < c.refusal.size(); ++i) {
      EXPECT_EQ(Trimmed(f.ScreenRow(static_cast<int>(i) + 1)), c.refusal[i]);
    }
    // The row below the expected text must be blank, which catches a refusal that prints a line
    // too many.
    EXPECT_EQ(Trimmed(f.ScreenRow(static_cast<int>(c.refusal.size()) + 1)), "");
    EXPECT_EQ(f.line.sent, "");  // the caller sees nothing of it
    // A refusal comes before the line factory is called, so nothing has been opened that would
    // need closing.
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(f.door.line, nullptr);
    return;
  }
  ASSERT_EQ(code, std::nullopt) << f.ScreenText();
  // The table is written in UTF-8 but the door holds names in code page 437. Names built from
  // command line words end in a space, since each word brings one: JOHN DOE gives "JOHN DOE ".
  const std::string name = Cp437(c.user_name);
  EXPECT_EQ(f.door.info.user_name, name);
  // The status line has room for 22 characters of the name; the full name stays in info.user_name.
  EXPECT_EQ(Trimmed(f.door.status_name), Trimmed(name.substr(0, 22)));
  EXPECT_EQ(Trimmed(f.door.minutes_left_text), c.minutes_text);
  // Minutes wrap at 16 bits: 70000 becomes 70000 - 65536 = 4464, and -5 becomes 65531.
  EXPECT_EQ(f.door.info.minutes_left, c.minutes);
  // Seconds wrap at 16 bits as well: /T2000 gives 120000 - 65536 = 54464, while the default of
  // 1024 minutes gives 61440 and still fits.
  EXPECT_EQ(f.door.info.seconds_left, c.seconds);
  // A /C switch wins over the file: local.sys says COM0:, yet with /C1 the port is 1. The number
  // is cut to 8 bits, so 300 becomes 44 and 256 becomes 0, which is local.
  EXPECT_EQ(f.door.active_port, c.active_port);
  EXPECT_EQ(f.door.emulation, 'A');
  EXPECT_EQ(f.door.sysop_notes, c.notes);
  if (c.active_port == 255) {
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(f.door.line, nullptr);
  } else {
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].com_port, c.active_port);
    // The door must hold the very line the factory returned, not another one.
    EXPECT_EQ(f.door.line, &f.line);
  }
}

// The cases run from refusals through each run type to values that cannot be read as meant. In
// that last group the start-up still completes, and the note has to name both the value given and
// what it was read as.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupCases,
    ::testing::Values(
        Refused("run type 4", {"/D4"}, {"Vääränlainen ajotyyppi.", kRunLine}),
        Refused("run type -1", {"/D-1", "JOHN"}, {"Vääränlainen ajotyyppi.", kRunLine}),
        Refused("no /D", {"JOHN", "/T30"}, {"Vääränlainen ajotyyppi.", kRunLine}),
        Started("/D alone", {"/D"}, "Local User", "1024", 1024, 61440),
        Started("/Dx", {"/Dx"}, "Local User", "1024", 1024, 61440),
        Started("local", {"/D0"}, "Local User", "1024", 1024, 61440),
        Started("local, named", {"/D0", "DUVED", "VOVIVORU"}, "DUVED VOVIVORU ", "1024", 1024, 61440),
        Started("local, /C not read", {"/D0", "/Cjunk"}, "Local User", "1024", 1024, 61440),
        Started("lower case and -", {"/d0", "-T30"}, "Local User", "30", 30, 1800),
        Started("/T2000", {"/D0", "/T2000"}, "Local User", "2000", 2000, (2000 * 60) & 0xFFFF),
        Started("command line", {"/D1", "/T30", "/C2", "JOHN", "DOE"}, "JOHN DOE ", "30", 30, 1800, 2),
        Refused("command line, no word", {"/D1", "/T30", "/C2"}, {"Vääränlaiset parametrit.", kRunLine}),
        Refused("command line, no /C", {"/D1", "/T30", "JOHN"}, {"Vääränlaiset parametrit.", kRunLine}),
        Refused("command line, no /T", {"/D1", "/C2", "JOHN"}, {"Vääränlaiset parametrit.", kRunLine}),
        Started("command line, COM0", {"/D1", "/T30", "/C0", "JOHN"}, "JOHN ", "30", 30, 1800),
        Refused("DOOR.SYS, no word", {"/D2"}, {"Vääränlaiset parametrit.", kRunLine}),
        Refused("DORINFO, no word", {"/D3", "/T5"}, {"Vääränlaiset parametrit.", kRunLine}),
        Refused("DOOR.SYS missing", {"/D2", "nothere.sys"}, {"nothere.sys not found!"}),
        Started("DOOR.SYS", {"/D2", "DOOR.SYS"}, "Matti Meikäläinen", "30", 30, 1800, 2),
        Started("DOOR.SYS COM0:", {"/D2", "local.sys"}, "Matti Meikäläinen", "30", 30, 1800),
        Started("DOOR.SYS, /C1", {"/D2", "local.sys", "/C1"}, "Matti Meikäläinen", "30", 30, 1800, 1),
        Started("DORINFO /C2 /T15", {"/D3", "dorinfo1.def", "/C2", "/T15"}, "MATTI VIRTANEN", "15", 15, 900, 2),
        Started("DORINFO", {"/D3", "dorinfo1.def"}, "MATTI VIRTANEN", " 45", 45, 2700, 1),
        Started("DOOR32.SYS", {"/D2", "DOOR32.SYS"}, "Liisa", "25", 25, 1500, 1),
        Started("DOOR32.SYS local", {"/D2", "local32.sys"}, "Sysop", "90", 90, 5400),
        // Values are read as text is read, and the sysop hears what was made of them. No
        // minutes left shows as 65535 on the status line; the visit plays no game.
        Warned(Started("garbage", {"/D2", "garbage.sys"}, "", "65535", 0, 0, 1),
               {"Zorbelin: garbage.sys: line 10 gives no user name; the caller plays under the empty name."}),
        Warned(Started("/T not a number", {"/D0", "/Tabc"}, "Local User", "65535", 0, 0),
               {"Zorbelin: /T value \"abc\" is not a number; read as 0 minutes."}),
        Warned(Started("/T30x", {"/D1", "/T30x", "/C1", "J"}, "J ", "65535", 0, 0, 1),
               {"Zorbelin: /T value \"30x\" is not a number; read as 0 minutes."}),
        Warned(Started("/T empty", {"/D1", "/T", "/C1", "J"}, "J ", "65535", 0, 0, 1),
               {"Zorbelin: /T value \"\" is not a number; read as 0 minutes."}),
        Warned(Started("/T too large", {"/D1", "/T70000", "/C2", "J"}, "J ", "70000", 70000 & 0xFFFF,
                       (70000 * 60) & 0xFFFF, 2),
               {"Zorbelin: /T value \"70000\" is outside 0-65535; read as 4464 minutes."}),
        Warned(Started("/T negative", {"/D2", "door.sys", "/T-5"}, "Matti Meikäläinen", "-5", 65531, (-5 * 60) & 0xFFFF,
                       2),
               {"Zorbelin: /T value \"-5\" is outside 0-65535; read as 65531 minutes."}),
        Warned(Started("/C too large", {"/D1", "/T30", "/C300", "J"}, "J ", "30", 30, 1800, 44),
               {"Zorbelin: /C value \"300\" is outside 0-255; read as COM port 44."}),
        Warned(Started("/C256 is local", {"/D1", "/T30", "/C256", "J"}, "J ", "30", 30, 1800),
               {"Zorbelin: /C value \"256\" is outside 0-255; read as COM port 0 (local)."}),
        Warned(Started("/C not a number", {"/D3", "dorinfo1.def", "/Cx"}, "MATTI VIRTANEN", " 45", 45, 2700),
               {"Zorbelin: /C value \"x\" is not a number; read as COM port 0 (local)."}),
        Warned(Started("blank name", {"/D1", "/T30", "/C1", "  "}, "   ", "30", 30, 1800, 1),
               {"Zorbelin: the name on the command line is blank; the caller plays under the empty name."})),
    [](const ::testing::TestParamInfo<StartCase>& param) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "/D alone"
      // becomes "_D_alone". Two cases whose names become equal would clash. The cast matters
      // because isalnum is undefined for negative char values.
      for (const char c : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(StartupTest, RefusalsTellTheSysop) {
  EXPECT_EQ(Run({"/D2", "nothere.sys"}), 0);
  EXPECT_EQ(sysop_message, "Zorbelin: nothere.sys not found!");
  EXPECT_EQ(Run({"/D7"}), 0);
  // On the console this refusal takes two lines; for the sysop's log they are joined by a space
  // behind the program's name.
  EXPECT_EQ(sysop_message, "Zorbelin: Vääränlainen ajotyyppi. " + kRunLine);
}

// A help switch wins from any place on the command line: after a complete /D1 call, and even
// beside /D9, which alone would be refused.
TEST_F(StartupTest, UsageScreenEndsWhateverElseIsThere) {
  const std::vector<std::vector<std::string>> command_lines{
      {}, {"-h"}, {"/H"}, {"-?"}, {"/?"}, {"/D1", "/T30", "/C2", "JOHN", "/h"}, {"/D9", "-?"}};
  for (const auto& args : command_lines) {
    DoorFixture fresh;
    int usage_hook_runs = 0;
    // The hook has to run exactly once, so a screen drawn twice or ended before the hook fails
    // here.
    fresh.door.hooks[kUsageHook] = [&](Door&) { ++usage_hook_runs; };
    std::optional<int> code;
    try {
      DoorStartup(fresh.door, args, kProgram, kTitle, true,
                  [](const LineRequest&, LinePlan&) -> std::shared_ptr<Line> { return nullptr; });
    } catch (const ProgramExit& stop) {
      code = stop.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(usage_hook_runs, 1);
    EXPECT_EQ(Trimmed(fresh.ScreenRow(5)), "[Parametri] [Tarkoitus]");
  }
}

// The usage screen's glyphs and colours over whatever stood on the screen before.
TEST_F(StartupTest, GoldenUsageScreen) {
  f.console.SetAttribute(0x4E);
  f.console.Write("old text");
  EXPECT_EQ(Run({}), 0);
  // Compares characters and colour attributes with the stored screen, so a change of colour alone
  // is enough to fail.
  ExpectMatchesGolden(ScreenWithAttributes(f.console), "door/golden/usage.screen");
  // The /M line keeps its trailing space in the cell after the text; the five lines of
  // the Linux switches follow it, and the cursor stands on the row after them.
  EXPECT_EQ(f.console.CharAt(35, 13), '.');
  EXPECT_EQ(f.console.CharAt(36, 13), ' ');
  // The /M line is on row 13 and five lines follow it, on rows 14 to 18, which leaves the cursor
  // on row 19.
  EXPECT_EQ(f.console.WhereY(), 19);
  EXPECT_EQ(f.console.WhereX(), 1);
  EXPECT_EQ(f.line.sent, "");
}

TEST_F(StartupTest, GreetsAsksAndSetsTheLine) {
  f.line.Type("k", 1000);
  int startup_hook_runs = 0;
  // The hook looks at row 25 while the start-up is still running, because the order of drawing
  // could not be told from the finished screen.
  f.door.hooks[kStartupHook] = [&](Door& d) {
    ++startup_hook_runs;
    EXPECT_EQ(d.console.CharAt(1, 25), 'Z');  // the status line is drawn first
  };
  ASSERT_EQ(Run({"/D1", "/T30", "/C3", "JOHN", "/Ptcp:127.0.0.1:2323"}), std::nullopt);
  EXPECT_EQ(startup_hook_runs, 1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].com_port, 3);
  // The value arrives without its /P and otherwise unchanged; splitting it into host and port is
  // left to the line plan.
  EXPECT_EQ(requests[0].port_switch, "tcp:127.0.0.1:2323");
  // Without a DOOR32.SYS the comm type is -1, which keeps it apart from type 0, a local session.
  EXPECT_EQ(requests[0].door32_comm_type, -1);
  EXPECT_EQ(f.door.active_port, 3);
  EXPECT_EQ(f.door.emulation, 'A');
  // Compares everything sent, in hex so that control and code page bytes are readable in a
  // failure. The text ends with the question: a yes is not echoed.
  EXPECT_EQ(Hex(f.line.sent), Hex("Quelvon RazoRurazu * ZORBELIN 1.04\r\n\r\n" + Cp437("Tämä") +
                                  " ohjelma tarvitsee ANSI tuen.\r\n\r\n\r\n"
                                  "Onko sinulla ANSI-tuki (K/e tai Y/n) ?"));
  EXPECT_EQ(Trimmed(f.ScreenRow(1)), "Quelvon RazoRurazu * ZORBELIN 1.04");
  // Two line ends after the title and three after the sentence on row 3 put the question on row 6.
  EXPECT_EQ(Trimmed(f.ScreenRow(6)), "Onko sinulla ANSI-tuki (K/e tai Y/n) ?");
  // Only as many characters as kTitle has are compared, so whatever follows the title in
  // title_text does not matter here.
  EXPECT_EQ(f.door.title_text.substr(0, 13), kTitle);
}

TEST_F(StartupTest, Door32HandleReachesTheLineRequest) {
  WriteFile("DOOR32.SYS", Join({"2", "7", "0", "Synchronet", "1", "Sysop", "sys", "90", "30", "1", "1"}, "\r\n"));
  WriteFile("local32.sys", Join({"0", "0", "0", "Synchronet", "1", "Sysop", "sys", "90", "30", "1", "1"}, "\r\n"));
  // Port 1 is used when neither the file nor /C names one. With local32.sys the type and handle
  // are -1, as if there were no DOOR32.SYS, even where /C or /P makes the session a remote one.
  const struct {
    std::vector<std::string> args;
    int port, type, handle;
    const char* port_switch = "";
  } cases[] = {
      {{"/D2", "door32.sys"}, 1, 2, 7},
      {{"/D2", "door32.sys", "/C4"}, 4, 2, 7},
      {{"/D2", "local32.sys", "/C3"}, 3, -1, -1},  // a local session's handle names no line
      // Synchronet's Standard I/O writes comm type 0: /P names the line all the same.
      {{"/D2", "local32.sys", "/Pstdio"}, 1, -1, -1, "stdio"},
      {{"/D2", "local32.sys", "/C2", "/Pstdio"}, 2, -1, -1, "stdio"},
  };
  for (const auto& c : cases) {
    // The cases share one fixture, so the request of the case before has to go, or the count of
    // one below would fail.
    requests.clear();
    // The time is relative to the fake clock, which earlier runs have moved on. A key due in the
    // past would already be waiting and be dropped before the question.
    f.line.Type("\r", f.clock.now_ms + 1000);
    ASSERT_EQ(Run(c.args), std::nullopt);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].com_port, c.port);
    EXPECT_EQ(requests[0].door32_comm_type, c.type);
    EXPECT_EQ(requests[0].door32_comm_handle, c.handle);
    EXPECT_EQ(requests[0].port_switch, c.port_switch);
  }
}

// /U makes the caller's line UTF-8, /U0 keeps code page 437 even where the line could ask
// the terminal, no /U lets the line ask; the sysop is told when the caller gets UTF-8.
TEST_F(StartupTest, UtfSwitchChoosesTheCallersCharacterSet) {
  // A bare /U and /U1 both mean UTF-8, while /Ux ends as /U0 does and not as the bare switch.
  const struct {
    const char* u;
    CharsetChoice choice;
  } cases[] = {
      {nullptr, CharsetChoice::kAsk}, {"/U", CharsetChoice::kUtf8},   {"-u", CharsetChoice::kUtf8},
      {"/U1", CharsetChoice::kUtf8},  {"/U0", CharsetChoice::kCp437}, {"/Ux", CharsetChoice::kCp437},
  };
  for (const auto& c : cases) {
    const std::string what = c.u != nullptr ? c.u : "no /U";
    // The line is used again for each case, so the choice made by the previous one is set back
    // first; otherwise the case without /U could pass or fail on an old value.
    f.line.charset = CharsetChoice::kAsk;
    f.door.sysop_notes.clear();
    f.line.Type("\r", f.clock.now_ms + 1000);
    std::vector<std::string> args{"/D1", "/T30", "/C1", "JOHN"};
    if (c.u != nullptr) args.emplace_back(c.u);
    ASSERT_EQ(Run(args), std::nullopt) << what;
    EXPECT_EQ(f.line.charset, c.choice) << what;
    // Looks at the last note alone, and tests for an empty list first because back() on an empty
    // vector is undefined.
    const bool told = !f.door.sysop_notes.empty() && f.door.sysop_notes.back().find("UTF-8") != std::string::npos;
    // With kAsk nothing is known yet about the terminal, so the sysop is not told of UTF-8.
    EXPECT_EQ(told, c.choice == CharsetChoice::kUtf8) << what;
  }
}

TEST_F(StartupTest, ALineThatCannotBeReachedEndsTheStartUp) {
  // A line can fail in two places: the factory makes none and leaves its reason in the plan, or
  // the line exists but does not open and gives the reason itself. Both must end with the same
  // exit code and show the reason on row 2.
  const struct {
    std::vector<std::string> args;
    std::string factory_cause;
    bool open_ok;
    const char* cause;
  } cases[] = {
      {{"/D1", "/T30", "/C2", "J"},
       "/dev/ttyS1: No such file or directory",
       true,
       "/dev/ttyS1: No such file or directory"},
      {{"/D1", "/T30", "/C2", "J"}, "", false, "refused"},
  };
  for (const auto& c : cases) {
    DoorFixture fresh;
    fresh.line.open_ok = c.open_ok;
    std::optional<int> code;
    try {
      DoorStartup(fresh.door, c.args, kProgram, kTitle, true,
                  [&](const LineRequest&, LinePlan& plan) -> std::shared_ptr<Line> {
                    if (!c.factory_cause.empty()) {
                      plan.cause = c.factory_cause;
                      return nullptr;
                    }
                    return std::shared_ptr<Line>(&fresh.line, [](Line*) {});
                  });
    } catch (const ProgramExit& stop) {
      code = stop.code;
    }
    EXPECT_EQ(code, kExitLineNotOpened) << c.cause;
    EXPECT_EQ(Trimmed(fresh.ScreenRow(1)), "FOSSIL-ajuria ei löydetty!");
    EXPECT_EQ(Trimmed(fresh.ScreenRow(2)), c.cause);
    EXPECT_EQ(fresh.line.sent, "");
    // After a failure the door must not keep a pointer to the line that did not open.
    EXPECT_EQ(fresh.door.line, nullptr);
    EXPECT_EQ(fresh.line.opens, c.factory_cause.empty() ? 1 : 0) << c.cause;  // tried once, never again
  }
}

TEST_F(StartupTest, AnsiAnswers) {
  // Only e and n, in either case, mean no; Enter and an unrelated key such as x count as yes. A no
  // ends the start-up only where ANSI is required, otherwise the door goes on with emulation 'N'.
  const struct {
    char key;
    bool required;
    bool ends;
    char emulation;
  } cases[] = {
      {'\r', true, false, 'A'}, {'k', true, false, 'A'},   {'Y', true, false, 'A'}, {'x', true, false, 'A'},
      {'e', true, true, 'N'},   {'E', true, true, 'N'},    {'n', true, true, 'N'},  {'N', true, true, 'N'},
      {'n', false, false, 'N'}, {'\r', false, false, 'A'},
  };
  for (const auto& c : cases) {
    // A new fixture for each key, so that the screen, the sent text and the emulation start from
    // the same state.
    DoorFixture fresh;
    fresh.Remote('N', 1);  // the key comes from the caller
    fresh.line.Type(std::string(1, c.key), 500);
    std::optional<int> code;
    try {
      DoorStartup(fresh.door, {"/D1", "/T30", "/C1", "J"}, kProgram, kTitle, c.required,
                  [&](const LineRequest&, LinePlan&) { return std::shared_ptr<Line>(&fresh.line, [](Line*) {}); });
    } catch (const ProgramExit& stop) {
      code = stop.code;
    }
    const std::string question = "Onko sinulla ANSI-tuki (K/e tai Y/n) ?";
    EXPECT_EQ(fresh.door.emulation, c.emulation) << c.key;
    if (c.ends) {
      EXPECT_EQ(code, 0) << c.key;
      const std::string sent = fresh.line.sent;
      ASSERT_GE(sent.size(), question.size());
      // After a no the caller gets just these bytes behind the question, and nothing that clears
      // the caller's screen.
      EXPECT_EQ(Hex(sent.substr(sent.find(question) + question.size())), Hex("\r\nReturning..\r\n\r\n"));
      // The local screen starts afresh: the question stood on row 6, but now the leading line end
      // leaves row 1 blank and the text stands on row 2.
      EXPECT_EQ(Trimmed(fresh.ScreenRow(1)), "");
      EXPECT_EQ(Trimmed(fresh.ScreenRow(2)), "Returning..");
    } else {
      EXPECT_EQ(code, std::nullopt) << c.key;
      EXPECT_EQ(fresh.line.sent.find("Returning"), std::string::npos);
      // The sentence saying that ANSI is needed goes out only when it is required; the question
      // itself is asked in both cases.
      EXPECT_EQ(fresh.line.sent.find(Cp437("Tämä")) != std::string::npos, c.required);
    }
  }
}

// The language's own key for no answers in either case, as the play-again key does.
TEST_F(StartupTest, TheLanguagesNoKeyAnswersTheAnsiQuestionInEitherCase) {
  std::vector<CatalogueProblem> problems;
  // The catalogue is built from a single entry that replaces the built-in key E by Ö. The context
  // is part of the lookup, so it must match the program's text exactly.
  const Catalogue texts =
      Catalogue::FromPo("msgctxt \"ANSI question: the key for no\"\nmsgid \"E\"\nmsgstr \"Ö\"\n", problems);
  // The key is held in code page 437, where Ö is 0x99; the rest of the test has no meaning if this
  // conversion fails.
  ASSERT_EQ(texts.Key(Text::kAnsiNoKey), 0x99);
  const struct {
    std::string key;  // CP437
    char emulation;
  } cases[] = {{"\x99", 'N'}, {"\x94", 'N'}, {"N", 'N'}, {"\x84", 'A'}};
  // 0x94 is ö, the small form of the key, and must count as no too. N remains a no beside the
  // translated key, while 0x84, which is ä, is just another key and so a yes.
  for (const auto& c : cases) {
    DoorFixture fresh;
    // The texts have to be in place before the start-up, since it asks the question and reads the
    // answer itself.
    fresh.door.texts = texts;
    fresh.Remote('N', 1);
    fresh.line.Type(c.key, 500);
    try {
      DoorStartup(fresh.door, {"/D1", "/T30", "/C1", "J"}, kProgram, kTitle, false,
                  [&](const LineRequest&, LinePlan&) { return std::shared_ptr<Line>(&fresh.line, [](Line*) {}); });
    } catch (const ProgramExit&) {
    }
    EXPECT_EQ(fresh.door.emulation, c.emulation) << Hex(c.key);
  }
}

TEST_F(StartupTest, KeysTypedBeforeTheQuestionDoNotAnswerIt) {
  // Each of these keys would mean no, so a single one that slipped through would turn the
  // emulation to 'N'.
  f.keyboard.Type("nnnE");  // waiting before the start-up
  f.keyboard.Type("K", 2000);
  ASSERT_EQ(Run({"/D0"}), std::nullopt);
  EXPECT_EQ(f.door.emulation, 'A');
  // The early keys are thrown away and the K is used up, so none is left over to act as a first
  // key in the game.
  EXPECT_FALSE(f.keyboard.KeysLeft());
}

TEST_F(StartupTest, IgnoreMultitaskingAndLocalStatus) {
  // Set as if a multitasker had been detected; /M must put it back to 0.
  f.door.multitasker_kind = 2;
  f.keyboard.Type("\r", 100);
  ASSERT_EQ(Run({"/D0", "/M"}), std::nullopt);
  EXPECT_EQ(f.door.multitasker_kind, 0);
  EXPECT_NE(f.ScreenRow(25).find("ZORBELIN 1.04"), std::string::npos);
  EXPECT_NE(f.ScreenRow(25).find("Local User"), std::string::npos);
  // The port number is 0 here although active_port is 255 in a local session, so the two fields
  // cannot stand in for each other.
  EXPECT_EQ(f.door.info.com_port, 0);
  EXPECT_EQ(f.door.info.bbs_name, "this BBS");
}

// CallerLineOnStdio gets nothing but the command line: it reads the drop file and looks at the
// real descriptors itself, without a Door or an opened line. Its answer has to agree with the line
// the start-up would choose.
TEST_F(StartupTest, StdioCheckFollowsTheSwitchAndTheDoor32Handle) {
  WriteFile("mystic.sys", Join({"2", "0", "38400", "Mystic", "1", "A", "a", "10", "60", "1", "1"}, "\r\n"));
  WriteFile("old.sys", Join({"2", "-1", "38400", "Mystic", "1", "A", "a", "10", "60", "1", "1"}, "\n"));
  int sockets[2];
  // The pair must stay open until the last case has run. Once closed, the handle in socket.sys
  // would count as not open, and the answer would change to true, as it is for closed.sys.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const std::string handle = std::to_string(sockets[0]);
  // The handle is written as the number the system has just given, because the check is made on a
  // real open socket of this process.
  WriteFile("socket.sys", Join({"2", handle, "38400", "Synchronet", "1", "A", "a", "10", "60", "1", "1"}, "\n"));
  WriteFile("local.sys", Join({"0", "0", "0", "Synchronet", "1", "A", "a", "10", "60", "1", "1"}, "\n"));
  // 987 stands for a descriptor that is not open in this process. With comm type 2 that falls back
  // to stdio, with type 1, as in serial.sys, to the COM device.
  WriteFile("closed.sys", Join({"2", "987", "0", "Synchronet", "1", "A", "a", "10", "60", "1", "1"}, "\n"));
  WriteFile("serial.sys", Join({"1", "987", "0", "Synchronet", "1", "A", "a", "10", "60", "1", "1"}, "\n"));
  WriteFile("door.sys", Join(DoorSys("COM1:"), "\r\n"));
  WriteFile("com0.sys", Join(DoorSys("COM0:"), "\r\n"));
  // No writer ever opens this FIFO, so a check that opened it in the ordinary way to read it would
  // hang the test.
  ASSERT_EQ(::mkfifo("fifo.sys", 0600), 0);
  // The order of precedence shows in neighbouring cases: /C0 makes the session local whatever else
  // is given, then /P decides, even over a file that says local, and last comes the handle in the
  // file.
  const struct {
    std::vector<std::string> args;
    bool on_stdio;
  } cases[] = {
      {{"/D1", "/T30", "/C1", "J", "/Pstdio"}, true},
      {{"/D2", "door.sys", "-pstdio"}, true},
      {{"/D1", "/T30", "/C1", "J", "/Pfd:3"}, false},
      {{"/D1", "/T30", "/C1", "J"}, false},
      {{"/D0", "/Pstdio"}, false},  // local: no line at all
      {{"/D1", "/T30", "/C0", "J", "/Pstdio"}, false},
      {{"/D2", "MYSTIC.SYS"}, true},
      {{"/D2", "old.sys"}, true},
      {{"/D2", "socket.sys"}, false},
      {{"/D2", "closed.sys"}, true},   // a descriptor that is not open here
      {{"/D2", "serial.sys"}, false},  // a serial handle not open here: the COM device
      {{"/D1", "/T30", "/C1", "J", "/Pfd:0"}, true},
      {{"/D1", "/T30", "/C1", "J", "/Ptelnet:0"}, true},
      {{"/D1", "/T30", "/C1", "J", "/Ptelnet:3"}, false},
      {{"/D2", "fifo.sys"}, false},  // not a file: refused, and never waited on
      {{"/D2", "/dev/zero"}, false},
      {{"/D1", "/T30", "/C1", "J", "/Pfd:"}, false},
      {{"/D2", "socket.sys", "/Pstdio"}, true},
      {{"/D2", "mystic.sys", "/Ptelnet:4"}, false},  // /P overrides the file
      {{"/D2", "local.sys"}, false},
      {{"/D2", "door.sys"}, false},
      {{"/D2", "com0.sys", "/Pstdio"}, true},  // /P over a file that says local
      {{"/D2", "local.sys", "/Pstdio"}, true},
      {{"/D2", "local.sys", "/Pfd:0"}, true},
      {{"/D2", "local.sys", "/Ptelnet:3"}, false},
      {{"/D2", "com0.sys", "/Pstdio", "/C0"}, false},  // the command line says local
      {{"/D2", "com0.sys", "/Pstdio", "/C1"}, true},
      {{"/D2", "mystic.sys", "/C0"}, false},
      {{"/D2", "local.sys", "/C1"}, false},  // type 0: the handle is no line
      {{"/D2", "missing.sys"}, false},
      {{"/D3", "mystic.sys"}, false},
      {{"/?", "/Pstdio"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The arguments are put together for the failure message, since the cases have no names of
    // their own.
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(CallerLineOnStdio(c.args), c.on_stdio) << shown;
  }
  ::close(sockets[0]);
  ::close(sockets[1]);
}

}  // namespace
}  // namespace zb::test
