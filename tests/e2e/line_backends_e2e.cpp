// A BBS starting the door for a remote caller over each kind of line: the caller answers
// the ANSI question and reaches the farewell, and start-up refusals stay on the sysop's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "register/player_register.hpp"
#include "tests/e2e/bbs_side.hpp"
#include "tests/e2e/visit_steps.hpp"

namespace zb::e2e {
namespace {

// How one BBS hands the caller over: the drop file it writes (if any) and the command line.
struct Backend {
  const char* name;
  LineKind kind;
  const char* logged;  // the line as the visit log names it
  std::function<std::vector<std::string>(const DoorFolder&, DoorRun&, int minutes)> hand_over;
};

const Backend kBackends[] = {
    // Synchronet socket I/O: DOOR32.SYS with LF line ends naming the inherited socket.
    {"InheritedSocket", LineKind::kInheritedSocket, "socket",
     [](const DoorFolder& f, DoorRun&, int minutes) {
       f.Write("door32.sys", Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", minutes, "\n"));
       return std::vector<std::string>{"/D2", f.PathOf("door32.sys").string()};
     }},
    // A BBS passing its caller's telnet connection with a classic DOOR.SYS.
    {"TelnetSocket", LineKind::kTelnetSocket, "telnet",
     [](const DoorFolder& f, DoorRun& run, int minutes) {
       f.Write("DOOR.SYS", DoorSys(1, "Seppo Testaaja", minutes));
       return std::vector<std::string>{"/D2", f.PathOf("DOOR.SYS").string(), run.PortSwitch()};
     }},
    // Standard I/O on a pty, the facts on the command line.
    {"StdioPty", LineKind::kStdioPty, "stdio",
     [](const DoorFolder&, DoorRun& run, int minutes) {
       return std::vector<std::string>{"/D1",           "/T" + std::to_string(minutes), "/C1", "Seppo", "Testaaja",
                                       run.PortSwitch()};
     }},
    // The door connects to the BBS's loopback listener; DORINFO1.DEF.
    {"LoopbackTcp", LineKind::kLoopbackTcp, "tcp",
     [](const DoorFolder& f, DoorRun& run, int minutes) {
       f.Write("DORINFO1.DEF", Dorinfo(1, "Seppo", "Testaaja", minutes));
       return std::vector<std::string>{"/D3", f.PathOf("DORINFO1.DEF").string(), run.PortSwitch()};
     }},
    // A pty standing for the serial device of COM2.
    {"SerialPty", LineKind::kSerialPty, "serial",
     [](const DoorFolder&, DoorRun& run, int minutes) {
       return std::vector<std::string>{"/D1",           "/T" + std::to_string(minutes), "/C2", "Seppo", "Testaaja",
                                       run.PortSwitch()};
     }},
    // Mystic: DOOR32.SYS says comm type 2 with handle 0, its pty on stdin; no /P.
    {"Door32HandleZeroPty", LineKind::kStdioPty, "stdio",
     [](const DoorFolder& f, DoorRun&, int minutes) {
       f.Write("DOOR32.SYS", Door32Sys(2, 0, "Seppo Testaaja", minutes, "\n"));
       return std::vector<std::string>{"/D2", f.PathOf("DOOR32.SYS").string()};
     }},
    // Synchronet's Standard I/O: DOOR32.SYS comm type 0 (local) with handle -1, LF ends,
    // TERM=pc3 (no terminfo entry), the pty cooked; /Pstdio names the line.
    {"SynchronetStandardIo", LineKind::kStdioPty, "stdio",
     [](const DoorFolder& f, DoorRun& run, int minutes) {
       run.SetEnvironment({"TERM=pc3"});
       f.Write("DOOR32.SYS", Door32Sys(0, -1, "Seppo Testaaja", minutes, "\n"));
       return std::vector<std::string>{"/D2", f.PathOf("DOOR32.SYS").string(), "/Pstdio"};
     }},
    // Synchronet's "GAP (extended) DOOR.SYS (52 lines)" under Standard I/O: COM1: on line 1.
    {"SynchronetDoorSysStandardIo", LineKind::kStdioPty, "stdio",
     [](const DoorFolder& f, DoorRun& run, int minutes) {
       run.SetEnvironment({"TERM=pc3"});
       f.Write("DOOR.SYS", DoorSys(1, "Seppo", minutes, "\n"));
       return std::vector<std::string>{"/D2", f.PathOf("DOOR.SYS").string(), "/Pstdio"};
     }},
    // Envy: comm type 0 with the caller's socket number on line 2, the caller on stdio.
    {"EnvyDoor32TypeZero", LineKind::kStdioPty, "stdio",
     [](const DoorFolder& f, DoorRun&, int minutes) {
       f.Write("door32.sys", Door32Sys(0, 4, "Seppo Testaaja", minutes, "\r\n"));
       return std::vector<std::string>{"/D2", f.PathOf("door32.sys").string(), "/Pstdio"};
     }},
    // Comm type 2 with a handle that is not open (-1): stdio as well.
    {"Door32HandleMinusOnePty", LineKind::kStdioPty, "stdio",
     [](const DoorFolder& f, DoorRun&, int minutes) {
       f.Write("DOOR32.SYS", Door32Sys(2, -1, "Seppo Testaaja", minutes));
       return std::vector<std::string>{"/D2", f.PathOf("DOOR32.SYS").string()};
     }},
};

void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

class LineBackend : public ::testing::TestWithParam<Backend> {};

std::string NameOfCase(const ::testing::TestParamInfo<Backend>& info) { return info.param.name; }

// What every backend must show before the caller answers: the banner and the question,
// as plain text (the caller has not said ANSI yet), and nothing of the status line. The
// one sequence a telnet line sends before is the question where the cursor stands.
void ExpectGreeting(DoorRun& run) {
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen());
  EXPECT_TRUE(run.Screen().Shows(kBanner)) << Dump(run.Screen());
  EXPECT_TRUE(run.Screen().Shows("Tämä ohjelma tarvitsee ANSI tuen.")) << Dump(run.Screen());
  std::string sent = run.Received();
  for (std::size_t at; (at = sent.find("\x1b[6n")) != std::string::npos;) sent.erase(at, 4);
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << "escape sequences before the ANSI answer";
  EXPECT_EQ(run.Received().find(Cp("Using Quelvon")), std::string::npos) << "the status line reached the caller";
}

// With no minutes left the visit goes from the ANSI answer straight to the farewell.
TEST_P(LineBackend, CallerWithoutMinutesReachesTheFarewell) {
  DoorFolder folder;
  DoorRun run(folder, GetParam().kind);
  run.Start(GetParam().hand_over(folder, run, 0));
  ExpectGreeting(run);
  run.Send("K");  // one key, no Enter: the line must be raw even where the BBS left it cooked
  ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen()) << run.SysopLog();
  EXPECT_TRUE(run.Screen().Shows(kZeroMinutes)) << Dump(run.Screen());
  const int row = run.Screen().RowOf(kFarewell);
  const PcColours farewell = run.Screen().Colours(1, row);
  EXPECT_EQ(farewell, (PcColours{9, 0})) << "the farewell line is light blue under ANSI, not " << farewell.fg << "/"
                                         << farewell.bg;
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  const auto reg = folder.Read("zorbeln.usr");
  ASSERT_TRUE(reg.has_value()) << "the register was not written";
  EXPECT_EQ(reg->size(), 64000U);
  const auto log = folder.Read("zorbeln.log");
  ASSERT_TRUE(log.has_value()) << "no visit log";
  EXPECT_NE(log->find(std::string(" line=") + GetParam().logged + " "), std::string::npos) << *log;
  if (GetParam().kind == LineKind::kStdioPty) {
    EXPECT_TRUE(run.PtyIsCooked()) << "the caller's pty was not given back in cooked mode";
  }
}

// A whole game over the line: letters until the game ends, 'e' at the question, farewell.
TEST_P(LineBackend, CallerPlaysAGameAndReachesTheFarewell) {
  ASSERT_TRUE(DoorFolder::HaveWordList()) << "the build made no word list " << ZORBELIN_WORD_LIST;
  DoorFolder folder;
  DoorRun run(folder, GetParam().kind);
  // The clock runs ten times as fast, which shortens the play screen's animations.
  run.Start(GetParam().hand_over(folder, run, 60), FakeTime{"2026-12-23 10:00:00", 10});
  ExpectGreeting(run);
  run.Send("K");
  std::string why;
  ASSERT_TRUE(PlayOneGame(run, why)) << why;
  run.Send("e");
  ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen());
  EXPECT_FALSE(run.Screen().Shows(kZeroMinutes));
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  if (GetParam().kind == LineKind::kStdioPty) {
    EXPECT_TRUE(run.PtyIsCooked());
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineBackend, ::testing::ValuesIn(kBackends), NameOfCase);

// Hand-overs that leave the caller no minutes, each for its own reason, run from the ANSI
// answer straight to the farewell, with a line for the sysop where a value was read
// otherwise than written. Not under the test clock: its library holds descriptors of its
// own from before the door starts.
struct NoMinutes {
  const char* name;
  LineKind kind;
  std::function<std::vector<std::string>(const DoorFolder&, DoorRun&)> hand_over;
  const char* sysop_line;  // a line the sysop's side must show, or nullptr
};

void PrintTo(const NoMinutes& c, std::ostream* os) { *os << c.name; }

// A DOOR32.SYS naming a descriptor the BBS passed nothing on (3 and 4 are where the door's
// own pipe and files come) is stdio, as a closed one is.
std::vector<std::string> Door32Naming(int handle, const DoorFolder& folder) {
  folder.Write("DOOR32.SYS", Door32Sys(2, handle, "Seppo Testaaja", 0));
  return {"/D2", folder.PathOf("DOOR32.SYS").string()};
}

const NoMinutes kNoMinutes[] = {
    {"Door32HandleThreeNotHandedOver", LineKind::kStdioPty,
     [](const DoorFolder& f, DoorRun&) { return Door32Naming(3, f); }, nullptr},
    {"Door32HandleFourNotHandedOver", LineKind::kStdioPty,
     [](const DoorFolder& f, DoorRun&) { return Door32Naming(4, f); }, nullptr},
    // A minutes value that does not parse reads as 0.
    {"MinutesThatDoNotParse", LineKind::kTelnetSocket,
     [](const DoorFolder&, DoorRun& run) {
       return std::vector<std::string>{"/D1", "/T30x", "/C1", "Seppo", "Testaaja", run.PortSwitch()};
     },
     "Zorbelin: /T value \"30x\" is not a number; read as 0 minutes.\n"},
};

class HandOverWithoutMinutes : public ::testing::TestWithParam<NoMinutes> {};

TEST_P(HandOverWithoutMinutes, RunsFromTheAnswerToTheFarewell) {
  const NoMinutes& c = GetParam();
  DoorFolder folder;
  DoorRun run(folder, c.kind);
  run.Start(c.hand_over(folder, run));
  ExpectGreeting(run);
  run.Send("K");
  ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen()) << run.SysopLog();
  EXPECT_TRUE(run.Screen().Shows(kZeroMinutes)) << Dump(run.Screen());
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  if (c.sysop_line != nullptr) {
    EXPECT_NE(run.SysopLog().find(c.sysop_line), std::string::npos) << run.SysopLog();
  }
}

INSTANTIATE_TEST_SUITE_P(NoMinutes, HandOverWithoutMinutes, ::testing::ValuesIn(kNoMinutes),
                         [](const ::testing::TestParamInfo<NoMinutes>& p) { return std::string(p.param.name); });

// Declining ANSI ends the visit on both sides; the telnet negotiations a caller's client
// sends in front of the answer are not keys.
TEST(AnsiAnswer, DeclinedOverTelnetEndsWithReturning) {
  DoorFolder folder;
  DoorRun run(folder, LineKind::kTelnetSocket);
  run.Start({"/D1", "/T30", "/C1", "Seppo", "Testaaja", run.PortSwitch()});
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen());
  // IAC DO ECHO, IAC WILL NAWS, IAC SB NAWS 0 80 0 25 IAC SE, then the answer.
  run.Send(std::string("\xFF\xFD\x01\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0", 15) + "e");
  ASSERT_TRUE(run.WaitForText(kReturning)) << Dump(run.Screen());
  EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
  EXPECT_FALSE(folder.Read("zorbeln.usr").has_value()) << "a declined visit touched the register";
}

// Telnet framing on the way out: a data byte FF goes on the wire doubled, so the caller's
// client sees it once (the BBS name of DORINFO1.DEF ends the farewell).
TEST(TelnetFraming, DataByteFFReachesTheCallerIntact) {
  DoorFolder folder;
  DoorRun run(folder, LineKind::kTelnetSocket);
  std::string dorinfo = Dorinfo(1, "Seppo", "Testaaja", 0);
  dorinfo.replace(dorinfo.find("Quelvon Testi-BBS"), 17, "Quelvon\xFFTesti-BBS");
  folder.Write("DORINFO1.DEF", dorinfo);
  run.Start({"/D3", folder.PathOf("DORINFO1.DEF").string(), run.PortSwitch()});
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen());
  run.Send("K");
  ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen());
  EXPECT_EQ(run.WaitForExit(), 0);
  EXPECT_NE(run.Received().find("Quelvon\xFFTesti-BBS"), std::string::npos) << Dump(run.Screen());
}

// A name handed over on the command line with terminal commands and a line end in it: the
// register keeps it, but neither its own caller nor the next one receives those bytes, and
// the bulletins carry "?" in their place.
TEST(HostileName, ItsControlBytesReachNoTerminalAndNoBulletin) {
  const std::string name = "\x1B]2;...\x07\x1B[2J\r\n";
  const std::string shown = "?]2;...??[2J??";
  DoorFolder folder;
  {
    auto players = std::make_unique<PlayerRegister>();
    players->Clear();
    players->Add(1, name);
    players->SetScore(1, 5);
    folder.Write("zorbeln.usr",
                 std::string_view(reinterpret_cast<const char*>(players->Raw().data()), players->Raw().size()));
  }
  for (const char* caller : {name.c_str(), "Seppo"}) {
    SCOPED_TRACE(caller == name ? "the caller of that name" : "the next caller");
    DoorRun run(folder, LineKind::kTelnetSocket);
    run.Start({"/D1", "/T0", "/C1", caller, run.PortSwitch()});
    ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen());
    run.Send("K");
    ASSERT_TRUE(run.WaitForText(kFarewell)) << Dump(run.Screen());
    EXPECT_EQ(run.WaitForExit(), 0) << run.SysopLog();
    EXPECT_EQ(run.Received().find('\x07'), std::string::npos);
    EXPECT_EQ(run.Received().find("\x1B]"), std::string::npos);
    EXPECT_NE(run.Received().find(std::string(9, ' ') + shown + std::string(21, ' ')), std::string::npos)
        << Dump(run.Screen());
    EXPECT_TRUE(run.Screen().Shows("PARHAAT")) << Dump(run.Screen());
  }
  for (const char* bulletin : {"zorbeln.ans", "zorbeln.asc"}) {
    const auto text = folder.Read(bulletin);
    ASSERT_TRUE(text.has_value()) << bulletin;
    EXPECT_NE(text->find(std::string(9, ' ') + shown + std::string(21, ' ')), std::string::npos) << bulletin;
    EXPECT_EQ(text->find('\x07'), std::string::npos) << bulletin;
    EXPECT_EQ(text->find("\x1B]"), std::string::npos) << bulletin;
  }
  auto saved = std::make_unique<PlayerRegister>();
  const auto file = folder.Read("zorbeln.usr");
  ASSERT_TRUE(file.has_value() && file->size() == kRegisterSize);
  std::copy(file->begin(), file->end(), reinterpret_cast<char*>(saved->Raw().data()));
  EXPECT_EQ(saved->FindByName(name), 1) << "the register keeps the name as stored";
}

// Settings that name the register as a bulletin: the visit stops before it writes
// anything, with one line for the sysop.
TEST(BulletinNamedLikeTheRegister, StopsTheVisitWithOneSysopLine) {
  DoorFolder folder;
  folder.Write("zorbeln.cfg", "Zorbelin\r\n5\r\nANSI:\r\nzorbeln.ans\r\nPlain:\r\nZORBELN.USR\r\n");
  DoorRun run(folder, LineKind::kTelnetSocket);
  run.Start({"/D1", "/T30", "/C1", "Seppo", run.PortSwitch()});
  ASSERT_TRUE(run.WaitForText(kAnsiQuestion)) << Dump(run.Screen());
  run.Send("K");
  EXPECT_EQ(run.WaitForExit(), 12) << run.SysopLog();
  const std::string log = run.SysopLog();
  EXPECT_EQ(log.find("Zorbelin: ZORBELN.CFG line 6: the plain bulletin \"ZORBELN.USR\" is the player register"), 0u)
      << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
  EXPECT_FALSE(folder.Read("zorbeln.usr").has_value());
  EXPECT_FALSE(folder.Read("zorbeln.ans").has_value());
}

// Start-up refusals: a message for the sysop, nothing at all for the caller, exit code 0
// (1 when the caller's line cannot be opened), and the register untouched.
struct Refusal {
  const char* name;
  std::vector<std::string> args;  // "{closed-port}" stands for a loopback port nobody listens on
  const char* message;            // as UTF-8
  int exit_code = 0;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class StartupRefusal : public ::testing::TestWithParam<Refusal> {};

int ClosedLoopbackPort() {
  // A port that was just free: bind, note it, close.
  DoorFolder scratch;
  DoorRun probe(scratch, LineKind::kLoopbackTcp);
  const std::string sw = probe.PortSwitch();
  return std::stoi(sw.substr(sw.rfind(':') + 1));
}

TEST_P(StartupRefusal, ReachesTheSysopOnly) {
  DoorFolder folder;
  DoorRun run(folder, LineKind::kInheritedSocket);
  folder.Write("door32.sys", Door32Sys(2, DoorRun::kLineFd, "Seppo Testaaja", 30));
  std::vector<std::string> args;
  for (const auto& a : GetParam().args) {
    if (a == "{closed-port}") {
      args.push_back("/Ptcp:127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    } else if (a == "{door32}") {
      args.push_back(folder.PathOf("door32.sys").string());
    } else {
      args.push_back(a);
    }
  }
  run.Start(args);
  EXPECT_EQ(run.WaitForExit(), GetParam().exit_code) << run.SysopLog();
  EXPECT_EQ(run.Received(), "") << "the caller saw: " << Dump(run.Screen());
  const std::string sysop = run.SysopLog() + run.StdoutLog();
  const bool told =
      sysop.find(GetParam().message) != std::string::npos || sysop.find(Cp(GetParam().message)) != std::string::npos;
  EXPECT_TRUE(told) << "sysop side got: " << sysop;
  EXPECT_FALSE(folder.Read("zorbeln.usr").has_value());
}

const Refusal kRefusals[] = {
    {"RunTypeOutOfRange", {"/D4", "Seppo"}, "Vääränlainen ajotyyppi."},
    {"NoRunType", {"/T30", "/C1", "Seppo"}, "Vääränlainen ajotyyppi."},
    {"CommandLineWithoutName", {"/D1", "/T30", "/C1"}, "Vääränlaiset parametrit."},
    {"CommandLineWithoutPort", {"/D1", "/T30", "Seppo"}, "Vääränlaiset parametrit."},
    {"DropFileMissing", {"/D2", "EIOLE.SYS"}, "EIOLE.SYS not found!"},
    {"LineRefused", {"/D1", "/T30", "/C1", "Seppo", "{closed-port}"}, "FOSSIL-ajuria ei löydetty! tcp:127.0.0.1:", 1},
    {"LineDescriptorClosed",
     {"/D1", "/T30", "/C1", "Seppo", "/Pfd:9"},
     "FOSSIL-ajuria ei löydetty! fd:9: descriptor 9 is not open",
     1},
    {"LineDeviceMissing",
     {"/D1", "/T30", "/C1", "Seppo", "/P/dev/zorbelin-no-such-tty"},
     "FOSSIL-ajuria ei löydetty! /dev/zorbelin-no-such-tty:",
     1},
};

INSTANTIATE_TEST_SUITE_P(Refusals, StartupRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& p) { return p.param.name; });

}  // namespace
}  // namespace zb::e2e
