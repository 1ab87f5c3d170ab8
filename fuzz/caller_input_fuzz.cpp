// Fuzzes the caller's input filters with hostile line bytes on both kinds of line: they
// must never read or write out of bounds, never give more bytes than they got, and give
// the same door's bytes however the stream is split into reads that come at the same
// moment (the first input byte picks the splits and the character set).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/caller_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 7;
  const bool utf8 = (data[0] & 0x80) != 0;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);
  constexpr std::int64_t kLater = 1'000'000;

  zb::CallerInput whole;
  whole.SetUtf8(utf8);
  std::vector<std::uint8_t> at_once;
  whole.Feed(stream, 0, at_once);
  whole.Expire(kLater, at_once);

  zb::CallerInput pieces;
  pieces.SetUtf8(utf8);
  std::vector<std::uint8_t> split;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    pieces.Feed(stream.subspan(at, std::min(step, stream.size() - at)), 0, split);
  }
  pieces.Expire(kLater, split);

  if (at_once.size() > stream.size() || at_once != split) std::abort();
  if (whole.DueAtMs() != -1 || pieces.DueAtMs() != -1) std::abort();
  return 0;
}
