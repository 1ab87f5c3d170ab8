// How the program stops: every "ends at once with exit code N" throws ProgramExit, which
// unwinds to main, so every guard on the way (terminal modes, raw line) is restored.
#pragma once

#include <string>

namespace zb {

struct ProgramExit {
  int code = 0;
  // One line for the sysop's side (shown after the display is closed), or empty.
  std::string sysop_message;
};

[[noreturn]] inline void StopProgram(int code, std::string sysop_message = {}) {
  throw ProgramExit{code, std::move(sysop_message)};
}

// Exit codes the program uses besides I/O error numbers.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRegisterFullOrBadList = 1;
inline constexpr int kExitLineNotOpened = 1;       // the caller's line could not be opened
inline constexpr int kExitBulletinIsOwnFile = 12;  // settings name an own file as a bulletin
inline constexpr int kExitOutOfMemory = 203;
inline constexpr int kExitCtrlBreak = 255;
inline constexpr int kExitTerminated = 143;  // SIGTERM from the BBS

}  // namespace zb
