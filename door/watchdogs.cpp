// Carrier and inactivity watchdogs.
#include "door/watchdogs.hpp"

#include "door/door.hpp"
#include "door/hooks.hpp"
#include "door/port.hpp"
#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"

namespace zb {

void CarrierCheck(Door& door) {
  StopIfTerminated();
  if (door.active_port == kLocalPort) {
    // Local mode has no carrier to lose; a hang-up there is the sysop's terminal going away.
    if (HangupReceived())
      StopProgram(kExitNormal, SysopLine("the terminal hung up; the games played so far are saved."),
                  StopCause::kCarrierLost);
    return;
  }
  if (!Fos_carrier(door) || HangupReceived()) RaiseError(door, 1);
}

void InactivityWarning(Door& door) {
  if (door.inactivity_counter == 5) {
    {
      // A bell is no text: under plain lines the console beeps and the caller is asked.
      const CallerMuted console_only(door, door.plain_lines);
      Fwrite(door, "\x07\x07");
    }
    if (door.plain_lines) FsayLine(door, door.texts.Say(Text::kPlainStillThere));
    door.inactivity_counter = 6;
  }
}

void InactivityStop(Door& door) {
  if (door.inactivity_counter == 7) RaiseError(door, 3);
}

void RemoteRepaint(Door& door) {
  TakeSnapshot(door, 2);
  Repaint(door, 2);
}

}  // namespace zb
