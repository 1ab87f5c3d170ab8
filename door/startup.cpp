// The door start-up in its fixed order: snapshots, usage, run type, door information,
// active port and line, status line, greeting, the ANSI question.
#include "door/startup.hpp"

#include <cstdint>
#include <initializer_list>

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
#include "platform/line.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

constexpr std::int32_t kMaxMinutes = 65535;
constexpr std::int32_t kMaxComPort = 255;

void RunHook(Door& door, int slot) {
  if (const Hook& hook = door.hooks[static_cast<std::size_t>(slot)]) hook(door);
}

// Ends the start-up with lines on the local console only; the BBS gets control back.
[[noreturn]] void Refuse(Door& door, std::initializer_list<std::string> lines) {
  std::string joined;
  for (const std::string& line : lines) {
    door.console.WriteLn(line);
    joined += (joined.empty() ? "" : " ") + line;
  }
  door.console.Flush();
  // Names and values come from the command line; control bytes must not reach the
  // sysop's terminal as such.
  for (char& c : joined) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  StopProgram(kExitNormal, "Zorbelin: " + Utf8FromCp437(joined), StopCause::kRefused);
}

std::string RunLine(std::string_view path) {
  return Cp437("Aja ") + std::string(path) + Cp437(" ilman parametrejä tai parametrin /? kanssa.");
}

// The value of a switch that must hold a whole number from 0 to `max`.
std::int32_t NumberSwitch(Door& door, const Arguments& args, char letter, std::int32_t max, const char* what,
                          std::string_view path) {
  const std::string text = SwitchText(args, letter);
  const auto value = ParseLong(text);
  if (!value || *value < 0 || *value > max) {
    std::string message = "/";
    message += letter;
    message += " value \"";
    message += ArgumentText(text);
    message += "\" is not ";
    message += what;
    message += " (0-" + std::to_string(max) + ").";
    Refuse(door, {message, RunLine(path)});
  }
  return *value;
}

void SetMinutes(Door& door, std::int32_t value) {
  door.minutes_left_text = Cut(LongToText(value), kMinutesLeftTextWidth);
  door.info.minutes_left = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
  door.info.seconds_left =
      static_cast<std::uint16_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value) * 60) & 0xFFFF);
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

void ReadDropFile(Door& door, const Arguments& args, int run_type) {
  const std::string file = ArgumentText(NonSwitchParam(args, 1));
  if (!FileExists(file)) Refuse(door, {file + " not found!"});
  DropFileFacts facts;
  facts.info = door.info;
  if (run_type == 2) {
    ReadDoorSys(file, facts);
  } else {
    ReadDorinfo(file, facts);
  }
  if (!facts.problem.empty()) Refuse(door, {file + ": " + facts.problem + "; not a usable drop file."});
  door.info = facts.info;
  door.status_name = facts.status_name;
  door.minutes_left_text = facts.minutes_left_text;
}

void FillDoorInformation(Door& door, const Arguments& args, int run_type, std::string_view path) {
  const bool minutes_switch = SwitchPresent(args, 'T');
  const auto minutes = [&] { return NumberSwitch(door, args, 'T', kMaxMinutes, "a number of minutes", path); };
  const auto com_port = [&] {
    return static_cast<std::uint8_t>(NumberSwitch(door, args, 'C', kMaxComPort, "a COM port number", path));
  };
  if (run_type == 0) {
    door.active_port = 0;
    door.info.com_port = 0;
    if (minutes_switch) {
      SetMinutes(door, minutes());
    } else {
      SetMinutes(door, 1024);
    }
    SetName(door, NonSwitchCount(args) > 0 ? PlainWordsName(args) : "Local User");
    return;
  }
  const bool words = NonSwitchCount(args) > 0;
  if (!words || (run_type == 1 && (!minutes_switch || !SwitchPresent(args, 'C')))) {
    Refuse(door, {Cp437("Vääränlaiset parametrit."), RunLine(path)});
  }
  if (run_type == 1) {
    door.info.com_port = com_port();
    door.active_port = door.info.com_port;
    SetMinutes(door, minutes());
    SetName(door, PlainWordsName(args));
    return;
  }
  ReadDropFile(door, args, run_type);
  door.active_port = door.info.com_port;
  if (SwitchPresent(args, 'C')) {
    door.info.com_port = com_port();
    door.active_port = door.info.com_port;
  }
  if (minutes_switch) SetMinutes(door, minutes());
}

[[noreturn]] void NoLine(Door& door, const std::string& cause) {
  door.line = nullptr;
  door.owned_line.reset();
  door.active_port = kLocalPort;
  Refuse(door, {Cp437("FOSSIL-ajuria ei löydetty!"), ArgumentText(cause)});
}

// The caller's line behind a remote active port: made, then opened through Fos_Init.
void ConnectLine(Door& door, const Arguments& args, const LineFactory& make_line) {
  LineRequest request;
  request.com_port = door.active_port;
  request.port_switch = SwitchText(args, 'P');
  // A DOOR32.SYS of comm type 0 is a local session: its handle names no line, and a /C
  // that makes the port remote leads to the COM port's own line.
  if (door.info.door32_comm_type > 0) {
    request.door32_comm_type = door.info.door32_comm_type;
    request.door32_comm_handle = door.info.door32_comm_handle;
  }
  if (SwitchPresent(args, 'P') && request.port_switch.empty()) {
    NoLine(door, "/P names no line: give stdio, fd:N, telnet:N, tcp:HOST:PORT or a device path");
  }
  std::string cause;
  std::shared_ptr<Line> line = make_line(request, cause);
  if (!line) NoLine(door, cause.empty() ? "no line for COM" + std::to_string(request.com_port) : cause);
  door.owned_line = line;
  door.line = line.get();
  if (!Fos_Init(door, request.com_port)) {
    // Fos_Init answers only yes or no; asking the line once more gives the sysop the reason.
    cause.clear();
    door.line->Open(cause);
    NoLine(door, cause.empty() ? "the line could not be opened" : cause);
  }
}

void AskForAnsi(Door& door, std::string_view title, bool ansi_required) {
  Fclrscr(door);
  Fwriteln(door, "Quelvon RazoRurazu * " + std::string(title));
  Fwriteln(door);
  while (Fkeypressed(door)) Freadkey(door);
  if (ansi_required) Fwriteln(door, Cp437("Tämä ohjelma tarvitsee ANSI tuen."));
  Fwriteln(door);
  Fwriteln(door);
  Fwrite(door, "Onko sinulla ANSI-tuki (K/e tai Y/n) ?");
  std::uint8_t key = Freadkey(door);
  if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
  door.emulation = (key == 'N' || key == 'E') ? 'N' : 'A';
  if (ansi_required && door.emulation == 'N') {
    Fclrscr(door);
    Fwriteln(door);
    Fwriteln(door, "Returning..");
    Fwriteln(door);
    FlushLine(door);
    door.console.Flush();
    StopProgram(kExitNormal, {}, StopCause::kAnsiDeclined);
  }
}

}  // namespace

void DoorStartup(Door& door, const std::vector<std::string>& args, std::string_view program_path,
                 std::string_view title, bool ansi_required) {
  DoorStartup(door, args, program_path, title, ansi_required,
              [](const LineRequest& request, std::string& cause) -> std::shared_ptr<Line> {
                return MakeCallerLine(request, cause);
              });
}

void DoorStartup(Door& door, const std::vector<std::string>& args, std::string_view program_path,
                 std::string_view title, bool ansi_required, const LineFactory& make_line) {
  AllocateSnapshots(door);
  const std::string path = ArgumentText(program_path);
  if (args.empty() || SwitchPresent(args, '?') || SwitchPresent(args, 'H')) {
    ShowUsageScreen(door.console, path, title);
    RunHook(door, kUsageHook);
    door.console.Flush();
    StopProgram(kExitNormal, {}, StopCause::kUsage);
  }
  const std::int32_t run_type = SwitchValue(args, 'D');
  if (!SwitchPresent(args, 'D') || run_type < 0 || run_type > 3) {
    Refuse(door, {Cp437("Vääränlainen ajotyyppi."), RunLine(path)});
  }
  if (SwitchPresent(args, 'M')) door.multitasker_kind = 0;
  DoorInfoDefaults(door.info);
  door.title_text = Cut(title, kTitleTextWidth);
  door.emulation = 'N';
  FillDoorInformation(door, args, run_type, path);
  if (door.active_port == 0) door.active_port = kLocalPort;
  if (door.active_port != kLocalPort) ConnectLine(door, args, make_line);
  door.console.ClrScr();
  door.emulation = 'N';
  TimeAccountingStart(door);
  StatusLinePreparation(door);
  RunHook(door, kStartupHook);
  AskForAnsi(door, title, ansi_required);
}

}  // namespace zb
