// Hooks, the error exit and the door layer defaults.
#include "door/hooks.hpp"

#include <string>

#include "door/door.hpp"
#include "door/port.hpp"
#include "door/terminal_io.hpp"
#include "platform/program_exit.hpp"

namespace zb {

// Gives the door working defaults and routes function keys and errors through replaceable hooks.
// The default error hook is ErrorExit, so RaiseError ends the program until another hook is
// installed. A hook that returns lets RaiseError return too, while an empty one falls back to
// ErrorExit.
void DoorLayerDefaults(Door& door) {
  door.current_foreground = 255;
  door.current_background = 255;
  door.emulation = 'N';
  door.active_port = kLocalPort;
  door.error_hook = [](Door& d, std::uint8_t code) { ErrorExit(d, code); };
  for (Hook& hook : door.hooks) hook = [](Door&) {};
  door.inactivity_counter = 0;
}

void FunctionKeyDispatch(Door& door, std::uint8_t scan_code) {
  if (scan_code < 59 || scan_code > 68) return;
  if (const Hook& hook = door.hooks[static_cast<std::size_t>(scan_code - 59)]) hook(door);
}

void RaiseError(Door& door, std::uint8_t code) {
  if (door.error_hook) {
    door.error_hook(door, code);
  } else {
    ErrorExit(door, code);
  }
}

void ErrorExit(Door& door, std::uint8_t code) {
  static const char* const kTexts[] = {"", ":No carrier detected.", ":Time up!", ":Inactive for 5 minutes!"};
  // Only codes 0 to 3 index the table: 2 gives "Error 2:Time up!", 7 just "Error 7".
  const std::string line = "Error " + std::to_string(code) + (code <= 3 ? kTexts[code] : "");
  Fcolor(door, 7, 0);
  Fclrscr(door);
  Fcolor(door, 12, 0);
  Fwriteln(door, line);
  Fcolor(door, 7, 0);
  // The message must leave the line's queue before the program stops.
  FlushLine(door);
  StopProgram(kExitNormal, "Zorbelin: " + line, StopCause::kErrorExit, code);
}

}  // namespace zb
