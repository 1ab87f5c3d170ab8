// Key waits: Fkeypressed is one pass, Freadkey repeats passes until a key arrives. Each
// pass runs the minute tick and the watchdogs before it looks for input. Between passes
// the door sleeps in one wait that ends when input, a signal or the next deadline comes,
// so a door waiting for its caller wakes about once a minute.
#include <cstdint>

#include "door/charset_switch.hpp"
#include "door/console.hpp"
#include "door/door.hpp"
#include "door/hooks.hpp"
#include "door/multitasker.hpp"
#include "door/port.hpp"
#include "door/snapshots.hpp"
#include "door/terminal_io.hpp"
#include "door/time_accounting.hpp"
#include "door/watchdogs.hpp"

namespace zb {
namespace {

constexpr std::uint8_t kCtrlR = 18;

void PassWatch(Door& door) {
  RepaintIfCharsetSwitched(door);
  FlushLine(door);
  door.console.Flush();
  MinuteTick(door);
  CarrierCheck(door);
  InactivityWarning(door);
  InactivityStop(door);
}

void TakeExtendedKey(Door& door) {
  door.console.ReadKey();  // the 0 of an extended key
  FunctionKeyDispatch(door, door.console.ReadKey());
}

}  // namespace

bool Fkeypressed(Door& door) {
  const CallerMuted heard(door, false);
  PassWatch(door);
  if (door.console.KeyPressed() && door.console.PeekKey() == 0) TakeExtendedKey(door);
  const bool waiting = door.console.KeyPressed() || Fos_dataready(door);
  if (!waiting) {
    RepaintIfCharsetSwitched(door);
    FlushLine(door);  // what the pass wrote leaves before the wait
    if (Fos_outempty(door)) IdleRelease(door, kKeypressedSliceMs);
  }
  return waiting;
}

std::uint8_t Freadkey(Door& door) {
  const CallerMuted heard(door, false);
  std::uint8_t key = 0;
  door.inactivity_counter = 1;
  while (key == 0) {
    PassWatch(door);
    if (door.console.KeyPressed()) {
      key = door.console.ReadKey();
      if (key == 0) {
        FunctionKeyDispatch(door, door.console.ReadKey());
        key = 0;
      }
    }
    // The caller's byte replaces a local key of the same pass: the caller is the one playing.
    if (Fos_dataready(door)) {
      key = Fos_readchar(door);
      if (key == kCtrlR) {
        RemoteRepaint(door);
        key = 0;
      }
    }
    // A pass that found a key goes straight back: the release waits for input that
    // has already come. What the pass wrote (the bells, a repaint) leaves first; output
    // still on its way gives no time away, its wait only lasts until it can be asked again.
    if (key == 0) {
      // A late answer read in this pass may have switched the line: repainted before the
      // wait, not a minute later.
      RepaintIfCharsetSwitched(door);
      FlushLine(door);
      if (Fos_outempty(door))
        IdleRelease(door);
      else
        OutputWait(door);
    }
  }
  door.inactivity_counter = 0;
  return key;
}

}  // namespace zb
