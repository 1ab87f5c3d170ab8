// The port operations: the caller's line behind the active port. Port 255 is local and
// gives fixed answers without touching any line.
#pragma once

#include <cstdint>
#include <string>

namespace zb {

struct Door;

bool Fos_Init(Door& door, std::uint8_t port);
// The same, with the line's reason for the sysop in `cause` when it cannot be opened.
bool Fos_Init(Door& door, std::uint8_t port, std::string& cause);
bool Fos_carrier(Door& door);
bool Fos_dataready(Door& door);
std::uint8_t Fos_readchar(Door& door);
bool Fos_outempty(Door& door);
void Fos_sendchar(Door& door, std::uint8_t byte);

// Sends whatever the line has queued (before waits and at every exit).
void FlushLine(Door& door);

}  // namespace zb
