// The door start-up in its fixed order: snapshots, usage, run type, door information,
// active port and line, status line, greeting, the ANSI question.
#include "door/startup.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "door/board_admission.hpp"
#include "door/boards_file.hpp"
#include "door/charset_switch.hpp"
#include "door/command_line.hpp"
#include "door/console.hpp"
#include "door/door.hpp"
#include "door/drop_files.hpp"
#include "door/line_setup.hpp"
#include "door/port.hpp"
#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "door/usage_screen.hpp"
#include "platform/cp437.hpp"
#include "platform/files.hpp"
#include "platform/line.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

constexpr std::int32_t kMaxMinutes = 65535;
constexpr std::int32_t kMaxComPort = 255;

void RunHook(Door& door, int slot) {
  if (const Hook& hook = door.hooks[static_cast<std::size_t>(slot)]) hook(door);
}

// The run type, or nullopt when /D is missing or not 0-3.
std::optional<int> RunType(const Arguments& args) {
  const std::int32_t run_type = SwitchValue(args, 'D');
  if (!SwitchPresent(args, 'D') || run_type < 0 || run_type > 3) return std::nullopt;
  return run_type;
}

std::uint8_t Low8(std::int32_t value) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF); }

LineRequest CallerLineRequest(const Arguments& args, std::uint8_t active_port, const DoorInfo& info) {
  LineRequest request;
  request.com_port = active_port;
  request.port_switch_present = SwitchPresent(args, 'P');
  request.port_switch = SwitchText(args, 'P');
  // A DOOR32.SYS of comm type 0 is a local session: its handle names no line, and a /C
  // that makes the port remote leads to the COM port's own line.
  if (info.door32_comm_type > 0) {
    request.door32_comm_type = info.door32_comm_type;
    request.door32_comm_handle = info.door32_comm_handle;
  }
  return request;
}

// A refusal's line as the console shows it (the door's language) and as the sysop's log
// keeps it (the built-in text). CP437.
struct RefusalLine {
  std::string shown;
  std::string logged;
};

RefusalLine Plain(std::string cp437) { return {cp437, cp437}; }

RefusalLine Said(const Door& door, Text text, std::initializer_list<std::string_view> args = {}) {
  return {door.texts.Say(text, args), BuiltInTexts().Say(text, args)};
}

// Ends the start-up with lines on the local console only; the BBS gets control back.
[[noreturn]] void Refuse(Door& door, std::initializer_list<RefusalLine> lines, int code = kExitNormal) {
  std::string joined;
  for (const RefusalLine& line : lines) {
    door.console.WriteLn(line.shown);
    joined += (joined.empty() ? "" : " ") + line.logged;
  }
  door.console.Flush();
  StopProgram(code, SysopLine(Utf8FromCp437(joined)), StopCause::kRefused);
}

// A line for the sysop about a value read other than it was written (CP437 text).
void WarnSysop(Door& door, std::string_view cp437) {
  door.sysop_notes.push_back(SysopLine(Utf8FromCp437(cp437) + "."));
}

RefusalLine RunLine(const Door& door, std::string_view path) { return Said(door, Text::kRunWithoutParameters, {path}); }

// /T and /C are read as numbers are read: 0 when the value does not parse, and the fields
// keep its low bits. Tells the sysop what was made of a value that is not a number of the
// field's range.
void NoteOddSwitchValue(Door& door, const Arguments& args, char letter, std::int32_t max) {
  const std::string text = SwitchText(args, letter);
  const auto parsed = ParseLong(text);
  if (parsed && *parsed >= 0 && *parsed <= max) return;
  const std::int32_t value = parsed.value_or(0);
  std::string made;
  if (letter == 'T') {
    made = std::to_string(static_cast<std::uint32_t>(value) & 0xFFFF) + " minutes";
  } else {
    const std::uint8_t port = Low8(value);
    made = "COM port " + std::to_string(port) + (IsLocalPort(port) ? " (local)" : "");
  }
  std::string what = "/";
  what += letter;
  what += " value \"" + ArgumentText(text) + "\" ";
  what += parsed ? "is outside 0-" + std::to_string(max) : std::string("is not a number");
  WarnSysop(door, what + "; read as " + made);
}

void SetMinutes(Door& door, std::int32_t value) {
  door.minutes_left_text = Cut(LongToText(value), kMinutesLeftTextWidth);
  door.info.minutes_left = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
  door.info.seconds_left =
      static_cast<std::uint16_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value) * 60) & 0xFFFF);
}

void SetMinutesFromSwitch(Door& door, const Arguments& args) {
  NoteOddSwitchValue(door, args, 'T', kMaxMinutes);
  SetMinutes(door, SwitchValue(args, 'T'));
}

void SetName(Door& door, const std::string& name) {
  door.info.user_name = Cut(name, 30);
  door.status_name = Cut(name, kStatusNameWidth);
}

std::string PlainWordsName(const Arguments& args) {
  std::string name;
  for (int n = 1; n <= NonSwitchCount(args); ++n) name += ArgumentText(NonSwitchParam(args, n)) + " ";
  return name;
}

// The drop file's facts; the problem text when it cannot be used.
DropFileFacts DropFile(const std::string& file, int run_type, const DoorInfo& defaults) {
  DropFileFacts facts;
  facts.info = defaults;
  if (run_type == 2) {
    ReadDoorSys(file, facts);
  } else {
    ReadDorinfo(file, facts);
  }
  return facts;
}

void ReadDropFile(Door& door, const Arguments& args, int run_type) {
  const std::string file = ArgumentText(NonSwitchParam(args, 1));
  if (!FileExists(file)) Refuse(door, {Plain(file + " not found!")});
  DropFileFacts facts = DropFile(file, run_type, door.info);
  if (!facts.problem.empty()) Refuse(door, {Plain(file + ": " + facts.problem + "; not a usable drop file.")});
  if (door.alias_names) UseAliasAsName(facts);
  for (const std::string& warning : facts.warnings) WarnSysop(door, file + ": " + warning);
  door.info = facts.info;
  door.status_name = facts.status_name;
  door.minutes_left_text = facts.minutes_left_text;
}

void FillDoorInformation(Door& door, const Arguments& args, int run_type, std::string_view path) {
  const bool minutes_switch = SwitchPresent(args, 'T');
  if (run_type == 0) {
    door.active_port = 0;
    door.info.com_port = 0;
    if (minutes_switch) {
      SetMinutesFromSwitch(door, args);
    } else {
      SetMinutes(door, 1024);
    }
    SetName(door, NonSwitchCount(args) > 0 ? PlainWordsName(args) : "Local User");
    return;
  }
  const bool words = NonSwitchCount(args) > 0;
  if (!words || (run_type == 1 && (!minutes_switch || !SwitchPresent(args, 'C')))) {
    Refuse(door, {Said(door, Text::kBadParameters), RunLine(door, path)});
  }
  if (run_type == 1) {
    SetMinutesFromSwitch(door, args);
    const std::string name = PlainWordsName(args);
    if (name.find_first_not_of(' ') == std::string::npos) {
      WarnSysop(door, "the name on the command line is blank; the caller plays under the empty name");
    }
    SetName(door, name);
  } else {
    ReadDropFile(door, args, run_type);
    if (minutes_switch) SetMinutesFromSwitch(door, args);
  }
  if (SwitchPresent(args, 'C')) NoteOddSwitchValue(door, args, 'C', kMaxComPort);
  door.info.com_port = ActivePort(args, run_type, door.info.com_port);
  door.active_port = door.info.com_port;
}

[[noreturn]] void NoLine(Door& door, const std::string& cause) {
  door.line = nullptr;
  door.owned_line.reset();
  door.active_port = kLocalPort;
  Refuse(door, {Said(door, Text::kNoFossil), Plain(ArgumentText(cause))}, kExitLineNotOpened);
}

// The record as far as the line decision needs it: the defaults, or what the drop file
// gives; nullopt when the start-up refuses the command line or the file before any line
// is chosen. Writes nothing.
std::optional<DoorInfo> InfoForTheLine(const Arguments& args, int run_type) {
  DoorInfo info;
  DoorInfoDefaults(info);
  if (run_type < 2) return info;
  const std::string file = ArgumentText(NonSwitchParam(args, 1));
  if (NonSwitchCount(args) == 0 || !FileExists(file)) return std::nullopt;
  try {
    const DropFileFacts facts = DropFile(file, run_type, info);
    if (!facts.problem.empty()) return std::nullopt;  // refused before any line is made
    return facts.info;
  } catch (const ProgramExit&) {
    return std::nullopt;  // the start-up stops on the same read, with its I/O error
  }
}

// A local game on a console nobody can type on would wait for a key until the BBS gave
// up on it: it ends at once instead, with the reason for the sysop.
void RefuseLocalWithoutKeyboard(Door& door) {
  const std::string missing = door.console.Backend().MissingKeyboard();
  if (missing.empty()) return;
  StopProgram(kExitNoLocalConsole,
              SysopLine("a local game needs the sysop's terminal, and ") + missing +
                  "; for a caller on stdin/stdout give /Pstdio, for one on a socket its /P",
              StopCause::kRefused);
}

// /U: UTF-8 for the caller; /U0 (a value that reads as 0) keeps code page 437 even where
// the line could ask the terminal; without /U a telnet line asks, under plain lines only
// the question that writes nothing on the caller's screen.
CharsetChoice CharsetSwitch(const Arguments& args) {
  if (!SwitchPresent(args, 'U')) {
    return SwitchPresent(args, kPlainLinesSwitch) ? CharsetChoice::kAskTypeOnly : CharsetChoice::kAsk;
  }
  if (SwitchText(args, 'U').empty()) return CharsetChoice::kUtf8;
  return SwitchValue(args, 'U') == 0 ? CharsetChoice::kCp437 : CharsetChoice::kUtf8;
}

// The caller's line behind a remote active port: chosen and made by `make_line`, then
// opened once through Fos_Init; a line that cannot be opened ends the start-up with its
// cause.
void ConnectLine(Door& door, const Arguments& args, const LineFactory& make_line) {
  const LineRequest request = CallerLineRequest(args, door.active_port, door.info);
  LinePlan plan;
  std::shared_ptr<Line> line = make_line(request, plan);
  door.line_kind = std::string(LineKindName(plan));
  if (!line) NoLine(door, plan.cause.empty() ? "no line for COM" + std::to_string(request.com_port) : plan.cause);
  door.owned_line = line;
  door.line = line.get();
  door.line->ChooseCharset(CharsetSwitch(args));
  std::string cause;
  if (!Fos_Init(door, request.com_port, cause)) {
    // A start-up the rlogin line turned down: the caller has had their line, the sysop
    // gets the cause.
    if (plan.backend == LineBackend::kRlogin) {
      door.line = nullptr;
      door.owned_line.reset();
      door.active_port = kLocalPort;
      Refuse(door, {Plain(ArgumentText(cause))});
    }
    NoLine(door, cause.empty() ? "the line could not be opened" : cause);
  }
  NoteCharset(door);
}

// The boards file as it stands, or nullopt when there is none to read.
std::optional<std::string> BoardsFileText() {
  return TryReadOwnFile(ResolveFileName(kBoardsFileName), kMostBoardsFile);
}

// The door server's visit: the caller's facts come from the board the rlogin start-up
// names (its name, its minutes) and the alias its gate sends; nothing else of the door
// folder is read before the start-up is admitted.
void RloginVisitStartup(Door& door, const Arguments& args, const LineFactory& make_line) {
  for (const char letter : {'D', 'T', 'C'}) {
    if (!SwitchPresent(args, letter)) continue;
    Refuse(door, {Plain(std::string("/P") + ArgumentText(SwitchText(args, 'P')) + " takes no /" + letter +
                        ": the caller's facts come from the rlogin start-up and " + kBoardsFileName)});
  }
  if (NonSwitchCount(args) > 0) {
    Refuse(door, {Plain("/P" + ArgumentText(SwitchText(args, 'P')) + " takes no name or drop file: \"" +
                        ArgumentText(NonSwitchParam(args, 1)) + "\" is one too many")});
  }
  door.info.com_port = 1;
  door.active_port = 1;
  SetMinutes(door, 0);
  SetName(door, "");  // until a board's caller is let in
  const LineFactory admitting = [&door, &make_line](const LineRequest& asked, LinePlan& plan) {
    LineRequest request = asked;
    request.admit = [&door](const RloginStartup& startup) {
      const Admission admission = AdmitBoardCaller(startup, BoardsFileText());
      door.board_tag = admission.tag;
      if (!admission.caller) return RloginVerdict{false, admission.caller_line, admission.cause};
      const BoardCaller& caller = *admission.caller;
      SetName(door, caller.player_name);
      door.info.alias = Cut(caller.alias, 30);
      door.info.bbs_name = Cut(Cp437(caller.board.name), 30);
      SetMinutes(door, caller.board.minutes);
      return RloginVerdict{true, {}, {}};
    };
    return make_line(request, plan);
  };
  ConnectLine(door, args, admitting);
}

// Under plain lines the question is whether to play in them: the game then needs no
// ANSI, and a no returns to the BBS as a declined ANSI does.
void AskForAnsi(Door& door, std::string_view title, bool ansi_required) {
  const bool plain = door.plain_lines;
  Fclrscr(door);
  Fwriteln(door, "Quelvon RazoRurazu * " + std::string(title));
  Fwriteln(door);
  while (Fkeypressed(door)) Freadkey(door);
  if (ansi_required && !plain) Fwriteln(door, door.texts.Say(Text::kAnsiRequired));
  Fwriteln(door);
  Fwriteln(door);
  Fprompt(door, door.texts.Say(plain ? Text::kPlainQuestion : Text::kAnsiQuestion));
  std::uint8_t key = Freadkey(door);
  if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
  key = door.texts.Upper(key);
  // N and E answer no in every language; the language may add its own key, in either case.
  const bool no = key == 'N' || key == 'E' || key == door.texts.Key(Text::kAnsiNoKey);
  door.emulation = no || plain ? 'N' : 'A';
  if (no && (ansi_required || plain)) {
    Fclrscr(door);
    Fwriteln(door);
    Fwriteln(door, door.texts.Say(Text::kReturning));
    Fwriteln(door);
    FlushLine(door);
    door.console.Flush();
    StopProgram(kExitNormal, {}, StopCause::kAnsiDeclined);
  }
}

}  // namespace

// A drop file that says local (COM0:, DOOR32.SYS comm type 0) does not outweigh a /P
// naming the caller's line: BBS software writes local for a caller it runs on
// stdin/stdout. Only the command line (/D0, /C0, /C255) makes a visit local over /P.
std::uint8_t ActivePort(const std::vector<std::string>& args, int run_type, std::uint8_t file_port) {
  if (run_type == 0) return 0;
  if (run_type == 1 || SwitchPresent(args, 'C')) return Low8(SwitchValue(args, 'C'));
  if (IsLocalPort(file_port) && SwitchPresent(args, 'P')) return 1;
  return file_port;
}

void DoorStartup(Door& door, const std::vector<std::string>& args, std::string_view program_path,
                 std::string_view title, bool ansi_required) {
  DoorStartup(door, args, program_path, title, ansi_required,
              [](const LineRequest& request, LinePlan& plan) -> std::shared_ptr<Line> {
                plan = PlanCallerLine(request, ProbeDescriptor);
                return MakeCallerLine(plan, request.admit);
              });
}

void DoorStartup(Door& door, const std::vector<std::string>& args, std::string_view program_path,
                 std::string_view title, bool ansi_required, const LineFactory& make_line) {
  AllocateSnapshots(door);
  const std::string path = ArgumentText(program_path);
  if (UsageRequested(args)) {
    ShowUsageScreen(door.console, path, title, door.texts);
    RunHook(door, kUsageHook);
    door.console.Flush();
    StopProgram(kExitNormal, {}, StopCause::kUsage);
  }
  const bool door_server = RloginVisitRequested(args);
  const std::optional<int> run_type = RunType(args);
  if (!run_type && !door_server) Refuse(door, {Said(door, Text::kBadRunType), RunLine(door, path)});
  if (SwitchPresent(args, 'M')) door.multitasker_kind = 0;
  DoorInfoDefaults(door.info);
  door.title_text = Cut(title, kTitleTextWidth);
  door.emulation = 'N';
  door.plain_lines = SwitchPresent(args, kPlainLinesSwitch);
  if (door_server) {
    RloginVisitStartup(door, args, make_line);
  } else {
    FillDoorInformation(door, args, *run_type, path);
    if (door.active_port == 0) door.active_port = kLocalPort;
    if (door.active_port == kLocalPort) RefuseLocalWithoutKeyboard(door);
    if (door.active_port != kLocalPort) ConnectLine(door, args, make_line);
  }
  door.console.ClrScr();
  door.emulation = 'N';
  TimeAccountingStart(door);
  StatusLinePreparation(door);
  RunHook(door, kStartupHook);
  AskForAnsi(door, title, ansi_required);
}

bool RloginVisitRequested(const std::vector<std::string>& args) {
  return SwitchPresent(args, 'P') && NamesRloginLine(SwitchText(args, 'P'));
}

bool UsageRequested(const std::vector<std::string>& args) {
  return args.empty() || SwitchPresent(args, '?') || SwitchPresent(args, 'H');
}

bool CallerLineOnStdio(const std::vector<std::string>& args) {
  if (!UsageRequested(args) && RloginVisitRequested(args)) {
    LineRequest request;
    request.com_port = 1;
    request.port_switch_present = true;
    request.port_switch = SwitchText(args, 'P');
    return PlanCallerLine(request, ProbeDescriptor).OnStdio();
  }
  const std::optional<int> run_type = RunType(args);
  if (UsageRequested(args) || !run_type || *run_type == 0) return false;
  const std::optional<DoorInfo> info = InfoForTheLine(args, *run_type);
  if (!info) return false;
  const LineRequest request = CallerLineRequest(args, ActivePort(args, *run_type, info->com_port), *info);
  return PlanCallerLine(request, ProbeDescriptor).OnStdio();
}

CallerLineAdvice AdviseOnCallerLine(const std::vector<std::string>& args) {
  CallerLineAdvice advice;
  const std::optional<int> run_type = RunType(args);
  if (UsageRequested(args) || !run_type) return advice;
  const std::optional<DoorInfo> info = InfoForTheLine(args, *run_type);
  if (!info) return advice;
  const std::uint8_t port = ActivePort(args, *run_type, info->com_port);
  const bool local = IsLocalPort(port);
  const bool port_switch = SwitchPresent(args, 'P');
  if (port_switch && local) {
    const std::string ignored = "/P" + ArgumentText(SwitchText(args, 'P')) + " is ignored: ";
    if (*run_type == 0) {
      advice.warnings.push_back(ignored + "/D0 is a local game on the sysop's console; a caller needs /D1, /D2 or /D3");
    } else {
      advice.warnings.push_back(ignored + "/C" + ArgumentText(SwitchText(args, 'C')) +
                                " makes the visit local; leave /C out to play on the /P line");
    }
  }
  const int handle = info->door32_comm_handle;
  if (!port_switch && local && info->door32_comm_type == 0 && handle > 0 &&
      ProbeDescriptor(handle) == DescriptorKind::kSocket) {
    advice.warnings.push_back("DOOR32.SYS says comm type 0 (local) while its line 2 names descriptor " +
                              std::to_string(handle) +
                              ", an open socket: without /P the visit is a local game on the sysop's console; give "
                              "/Pstdio when the BBS runs the door on stdin/stdout, /Pfd:" +
                              std::to_string(handle) + " for the socket itself");
  }
  if (port_switch && !local && IsLocalPort(info->com_port) && *run_type >= 2 && !SwitchPresent(args, 'C')) {
    advice.notes.push_back("the drop file says local; /P" + ArgumentText(SwitchText(args, 'P')) +
                           " names the caller's line all the same");
  }
  if (!local) {
    const LinePlan plan = PlanCallerLine(CallerLineRequest(args, port, *info), ProbeDescriptor);
    if (plan.backend == LineBackend::kSerial && !port_switch) {
      advice.notes.push_back("COM" + std::to_string(port) + " is the serial device " + plan.device +
                             "; a BBS that runs doors on stdin/stdout needs /Pstdio");
    }
  }
  return advice;
}

}  // namespace zb
