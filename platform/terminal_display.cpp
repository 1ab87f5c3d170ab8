// Opens the sysop's terminal as the console's display and keyboard.
#include "platform/terminal_display.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "platform/ncurses_display.hpp"

namespace zb {
namespace {

// The glyphs and the keyboard's ä are UTF-8; a terminal started without a UTF-8 locale
// (a bare service environment, say) still gets them.
void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

std::unique_ptr<ConsoleBackend> MakeTerminalBackend() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
  UseUtf8Characters();
  return NcursesBackend::Open();
}

}  // namespace zb
