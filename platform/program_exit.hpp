// How the program stops: every "ends at once with exit code N" throws ProgramExit, which
// unwinds to main, so every guard on the way (terminal modes, raw line) is restored.
#pragma once

#include <string>
#include <string_view>

namespace zb {

// What ended the run, where the exit code alone does not tell it (the visit log names it).
enum class StopCause {
  kOther,         // told by the exit code: a failed file operation, a full register, ...
  kErrorExit,     // the door's error exit; `error_code` holds its number
  kCarrierLost,   // the terminal of a local session hung up
  kSysopBreak,    // Ctrl-Break on the local keyboard
  kTerminated,    // SIGTERM
  kRefused,       // the start-up turned the command line or the drop file down
  kAnsiDeclined,  // the caller answered that the terminal has no ANSI
  kUsage,         // the usage screen: no visit at all
};

// A line for the sysop's side is worded "Zorbelin: " and its text, so that it reads
// apart from the BBS's own lines on a shared stderr.
inline constexpr std::string_view kSysopPrefix = "Zorbelin: ";
inline std::string SysopLine(std::string_view text) { return std::string(kSysopPrefix).append(text); }
// The text of a sysop line without its "Zorbelin: ", for a place that names the program
// itself (the visit log, --check, zorbeln-reg).
inline std::string_view SysopText(std::string_view line) {
  if (line.starts_with(kSysopPrefix)) line.remove_prefix(kSysopPrefix.size());
  return line;
}

struct ProgramExit {
  int code = 0;
  // One line for the sysop's side (shown after the display is closed), or empty.
  std::string sysop_message;
  StopCause cause = StopCause::kOther;
  int error_code = 0;  // the error exit's number (1 no carrier, 2 time up, 3 inactive)
};

[[noreturn]] inline void StopProgram(int code, std::string sysop_message = {}, StopCause cause = StopCause::kOther,
                                     int error_code = 0) {
  throw ProgramExit{code, std::move(sysop_message), cause, error_code};
}

// Exit codes the program uses besides I/O error numbers.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRegisterFullOrBadList = 1;
inline constexpr int kExitLineNotOpened = 1;       // the caller's line could not be opened
inline constexpr int kExitNoLocalConsole = 1;      // a local game with no terminal to play on
inline constexpr int kExitBulletinIsOwnFile = 12;  // settings name an own file as a bulletin
inline constexpr int kExitOutOfMemory = 203;
inline constexpr int kExitCtrlBreak = 255;
inline constexpr int kExitTerminated = 143;  // SIGTERM from the BBS

}  // namespace zb
