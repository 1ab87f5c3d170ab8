// The in-memory form of the decoding loop.
#include "expand/splay_decoder.hpp"

#include <algorithm>

namespace zb {
namespace {

// Runs the decoding loop on memory: MemorySource hands out slices of the code without copying
// them, and StringSink appends each decoded block to the caller's string.
struct MemorySource {
  std::string_view code;
  std::size_t block;
  std::size_t pos = 0;
  std::size_t Next(const std::uint8_t*& data) {
    const std::size_t n = std::min(block, code.size() - pos);
    data = reinterpret_cast<const std::uint8_t*>(code.data() + pos);
    pos += n;
    return n;
  }
};

struct StringSink {
  std::string& out;
  void Write(const std::uint8_t* data, std::size_t size) { out.append(reinterpret_cast<const char*>(data), size); }
};

}  // namespace

DecodeEnd ExpandCodeStream(std::string_view code, std::string& out, std::size_t block) {
  // A block of 0 is raised to 1, since an empty first slice would read as the end of the input.
  MemorySource source{code, std::max<std::size_t>(block, 1)};
  StringSink sink{out};
  std::uint8_t buffer[kBlockSize];
  return DecodeCodeStream(source, buffer, sizeof buffer, sink);
}

}  // namespace zb
