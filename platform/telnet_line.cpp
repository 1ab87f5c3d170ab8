// Telnet line: framing over the descriptor line.
#include "platform/telnet_line.hpp"

namespace zb {

TelnetLine::TelnetLine(int fd) : FdLine(fd, fd, "telnet:" + std::to_string(fd)) {}

void TelnetLine::SendChar(std::uint8_t byte) {
  if (byte == kTelnetIac) QueueByte(kTelnetIac);
  QueueByte(byte);
}

void TelnetLine::Opened() {
  for (const std::uint8_t b : {kTelnetIac, kTelnetWill, kTelnetOptionEcho, kTelnetIac, kTelnetWill, kTelnetOptionSga}) {
    QueueByte(b);
  }
  Flush();
}

void TelnetLine::Decode(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) { filter_.Feed(raw, out); }

}  // namespace zb
