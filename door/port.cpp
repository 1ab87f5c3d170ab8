// Port operations over the line backend.
#include "door/port.hpp"

#include <string>

#include "door/door.hpp"
#include "platform/line.hpp"

namespace zb {
namespace {

// The operations below dereference the line on this answer alone, so it covers null too.
bool Remote(const Door& door) { return door.active_port != kLocalPort && door.line != nullptr; }

}  // namespace

bool Fos_Init(Door& door, std::uint8_t port) {
  std::string cause;
  return Fos_Init(door, port, cause);
}

// The port stays set even when this fails, and a missing line returns false with `cause`
// untouched.
bool Fos_Init(Door& door, std::uint8_t port, std::string& cause) {
  door.active_port = port;
  if (port == kLocalPort) return true;
  if (door.line == nullptr) return false;
  return door.line->Open(cause);
}

// Without a remote line the carrier reads as present, so local play never looks like a hang-up.
bool Fos_carrier(Door& door) { return !Remote(door) || door.line->Carrier(); }

bool Fos_dataready(Door& door) { return Remote(door) && door.line->DataReady(); }

std::uint8_t Fos_readchar(Door& door) { return Remote(door) ? door.line->ReadChar() : 0; }

bool Fos_outempty(Door& door) { return !Remote(door) || door.line->OutEmpty(); }

void Fos_sendchar(Door& door, std::uint8_t byte) {
  if (Remote(door)) door.line->SendChar(byte);
}

// Tests the pointer alone: an attached line is flushed even under port 255.
void FlushLine(Door& door) {
  if (door.line != nullptr) door.line->Flush();
}

}  // namespace zb
