// Fuzzes the expander's decoding loop with arbitrary code streams, handed over in blocks
// whose size the input's first byte picks: it must stop at the end code or at the end of
// the data, never read past it, and never run on without input. Streams that decode are
// packed again and must give the same stream up to the end code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expand/splay_decoder.hpp"
#include "expand/splay_encoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block = 1 + data[0] % 32;
  const std::string_view code(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string plain;
  const zb::DecodeEnd end = zb::ExpandCodeStream(code, plain, block);
  // Every symbol takes at least one bit.
  if (plain.size() > code.size() * 8) __builtin_trap();
  if (end == zb::DecodeEnd::kEndCode) {
    const std::string again = zb::EncodeCodeStream(plain);
    std::string replain;
    if (zb::ExpandCodeStream(again, replain) != zb::DecodeEnd::kEndCode || replain != plain) __builtin_trap();
    if (again.size() > code.size()) __builtin_trap();
    // The re-encoded stream matches the input bit for bit up to its last byte's spare bits.
    if (again.size() > 1 && code.substr(0, again.size() - 1) != std::string_view(again).substr(0, again.size() - 1))
      __builtin_trap();
  }
  return 0;
}
