// Fuzzes the telnet input filter with hostile connection bytes: it must never read or
// write out of bounds, never give more bytes than it got, and give the same caller's
// bytes however the stream is split into reads (the first input byte picks the splits),
// ending the same endless subnegotiations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/telnet_filter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 7;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);

  zb::TelnetFilter whole;
  std::vector<std::uint8_t> at_once;
  whole.Feed(stream, at_once);

  zb::TelnetFilter pieces;
  std::vector<std::uint8_t> split;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    pieces.Feed(stream.subspan(at, std::min(step, stream.size() - at)), split);
  }

  if (at_once.size() > stream.size() || at_once != split) std::abort();
  // A subnegotiation is ended at its bound however the stream was split.
  if (whole.EndedSubnegotiations() != pieces.EndedSubnegotiations()) std::abort();
  return 0;
}
