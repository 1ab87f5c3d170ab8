// Opens the sysop's terminal as the console's display and keyboard.
#include "platform/terminal_display.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/ansi_display.hpp"
#include "platform/ncurses_display.hpp"
#include "platform/terminal_type.hpp"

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
  std::string why_none;
  return MakeTerminalBackend(why_none);
}

std::unique_ptr<ConsoleBackend> MakeTerminalBackend(std::string& why_none) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    why_none = "stdin and stdout are not a terminal";
    return nullptr;
  }
  UseUtf8Characters();
  if (auto curses = NcursesBackend::Open()) return curses;
  const char* term = std::getenv("TERM");
  const std::string type = term != nullptr ? term : "";
  if (type == "dumb") {
    why_none = "the terminal (TERM=dumb) cannot place the cursor";
    return nullptr;
  }
  // No terminfo entry for the type: every terminal a door meets speaks ANSI.
  auto ansi = AnsiBackend::Open(Utf8TerminalType(type) ? AnsiBackend::Glyphs::kUtf8 : AnsiBackend::Glyphs::kCp437);
  if (!ansi) why_none = "the terminal's modes cannot be set";
  return ansi;
}

}  // namespace zb
