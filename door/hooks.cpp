// Hooks, the error exit and the door layer defaults.
#include "door/hooks.hpp"

#include <string>

#include "door/door.hpp"
#include "door/port.hpp"
#include "door/terminal_io.hpp"
#include "platform/program_exit.hpp"

namespace zb {

void DoorLayerDefaults(Door& door) {
  door.current_foreground = 255;
  door.current_background = 255;
  door.emulation = 'N';
  door.active_port = kLocalPort;
  // Wrapping ErrorExit gives RaiseError a target from the start. A hook put here later may return,
  // and then RaiseError returns to its caller too.
  door.error_hook = [](Door& d, std::uint8_t code) { ErrorExit(d, code); };
  // Each slot gets a callable that does nothing, so an unassigned function key is simply ignored.
  for (Hook& hook : door.hooks) hook = [](Door&) {};
  door.inactivity_counter = 0;
}

void FunctionKeyDispatch(Door& door, std::uint8_t scan_code) {
  // This range keeps the index below within the table: 59 gives slot index 0 and 68 gives 9.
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
  static const Text kReasons[] = {Text::kNoCarrier, Text::kTimeUp, Text::kInactive};
  const auto line_in = [code](const Catalogue& texts) {
    // Code 2 picks kReasons[1], kTimeUp. Code 0 and codes above 3 have no reason text, and the
    // test keeps them from indexing outside the array.
    const std::string reason = code >= 1 && code <= 3 ? texts.Say(kReasons[code - 1]) : "";
    return texts.Say(Text::kErrorLine, {std::to_string(code)}) + reason;
  };
  // The caller reads it in the door's language; the sysop's log keeps the built-in one.
  const std::string line = line_in(door.texts);
  Fcolor(door, 7, 0);
  Fclrscr(door);
  Fcolor(door, 12, 0);
  Fwriteln(door, line);
  Fcolor(door, 7, 0);
  // StopProgram does not return, so the caller's text must be flushed before it.
  FlushLine(door);
  StopProgram(kExitNormal, SysopLine(line_in(BuiltInTexts())), StopCause::kErrorExit, code);
}

}  // namespace zb
