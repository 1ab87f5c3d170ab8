// The watchdog steps of every key-wait pass and the caller's Ctrl-R repaint.
#pragma once

namespace zb {

struct Door;

void CarrierCheck(Door& door);       // error 1 when the carrier is gone (or SIGHUP came)
void InactivityWarning(Door& door);  // two BELs when the counter is exactly 5
void InactivityStop(Door& door);     // error 3 when the counter is exactly 7
void RemoteRepaint(Door& door);      // snapshot 2 of the live screen, repainted at once

}  // namespace zb
