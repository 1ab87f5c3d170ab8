// The port operations: the caller's line behind the active port. Port 255 is local and
// gives fixed answers without touching any line.
#pragma once

#include <cstdint>

namespace zb {

struct Door;

bool Fos_Init(Door& door, std::uint8_t port);
bool Fos_carrier(Door& door);
bool Fos_dataready(Door& door);
std::uint8_t Fos_readchar(Door& door);
bool Fos_outempty(Door& door);
void Fos_sendchar(Door& door, std::uint8_t byte);

// Sends whatever the line has queued (before waits and at every exit).
void FlushLine(Door& door);

}  // namespace zb
