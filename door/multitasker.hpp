// Multitasker detection and the idle release of the key waits.
#pragma once

namespace zb {

struct Door;

// Sets door.multitasker_kind from the host (plain Linux: 0).
void MultitaskerDetection(Door& door);

// Gives the rest of the time slice back: waits in poll() on the keyboard and the line
// until input arrives, for one short slice at most.
void IdleRelease(Door& door);

inline constexpr int kIdleSliceMs = 20;

}  // namespace zb
