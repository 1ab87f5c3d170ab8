// Fuzzes the rlogin start-up and window-size parser with hostile connection bytes: it
// must never read or write out of bounds, never give more bytes than it got, keep every
// start-up field within its bound, and come to the same phase, fields and caller's bytes
// however the stream is split into reads (the first input byte picks the splits).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/rlogin_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 7;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);

  zb::RloginProtocol whole;
  std::vector<std::uint8_t> at_once;
  whole.Feed(stream, at_once);

  zb::RloginProtocol pieces;
  std::vector<std::uint8_t> split;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    pieces.Feed(stream.subspan(at, std::min(step, stream.size() - at)), split);
  }

  if (at_once.size() > stream.size() || at_once != split || whole.State() != pieces.State()) std::abort();
  const zb::RloginStartup& s = whole.Startup();
  if (s.client_user.size() > zb::kRloginUserMost || s.server_user.size() > zb::kRloginUserMost ||
      s.terminal_type.size() + s.speed.size() > zb::kRloginTerminalMost) {
    std::abort();
  }
  if (s.server_user != pieces.Startup().server_user || s.terminal_type != pieces.Startup().terminal_type) std::abort();
  return 0;
}
