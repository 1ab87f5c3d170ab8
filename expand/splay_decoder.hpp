// The expander's decoding loop, shared by the file expander and the in-memory form.
//
// Speed comes from three things, none of which changes the format: the children sit in
// one table indexed by [node][bit], so the walk never branches on the bit; bits are taken
// from a 64-bit word loaded eight input bytes at a time; and the walk records its path, so
// the semi-splay runs up that record instead of chasing and rewriting parent links (the
// decoder never needs parents). The result is the same tree, step for step, as
// CodeTree::Splay gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "expand/code_tree.hpp"
#include "expand/word_list_format.hpp"

namespace zb {

enum class DecodeEnd {
  kEndCode,    // the end code was read
  kTruncated,  // the input ran out before it
};

// Source: `std::size_t Next(const std::uint8_t*& data)` hands out the next block and
// returns its size, 0 at the end of the input.
// Sink: `void Write(const std::uint8_t* data, std::size_t size)` takes each full output
// block of `capacity` bytes from `buffer`, and the remainder at the end (also when the
// input ran out, so the caller sees everything decoded).
template <class Source, class Sink>
DecodeEnd DecodeCodeStream(Source& source, std::uint8_t* buffer, std::size_t capacity, Sink& sink) {
  std::array<std::array<std::uint16_t, 2>, kInnerNodes> child;
  for (unsigned i = 0; i < kInnerNodes; ++i) child[i] = {static_cast<std::uint16_t>(2 * i + 1), static_cast<std::uint16_t>(2 * i + 2)};

  // path[k] is the node at depth k of the last walk, side[k] the child taken below it.
  std::array<std::uint16_t, kInnerNodes + 1> path;
  std::array<std::uint8_t, kInnerNodes> side;

  const std::uint8_t* in = nullptr;
  const std::uint8_t* in_end = nullptr;
  std::uint64_t bits = 0;
  unsigned available = 0;
  // Kept in locals, not in the sink, so the byte stores cannot be taken to touch them.
  std::size_t fill = 0;

  for (;;) {
    unsigned node = 0;
    unsigned depth = 0;
    do {
      if (available == 0) {
        while (in == in_end) {
          const std::size_t n = source.Next(in);
          if (n == 0) {
            sink.Write(buffer, fill);
            return DecodeEnd::kTruncated;
          }
          in_end = in + n;
        }
        if (in_end - in >= 8) {
          std::uint8_t word[8];
          std::memcpy(word, in, 8);
          bits = 0;
          for (int k = 7; k >= 0; --k) bits = (bits << 8) | word[k];
          in += 8;
          available = 64;
        } else {
          bits = *in++;
          available = 8;
        }
      }
      const unsigned bit = static_cast<unsigned>(bits & 1);
      bits >>= 1;
      --available;
      path[depth] = static_cast<std::uint16_t>(node);
      side[depth] = static_cast<std::uint8_t>(bit);
      ++depth;
      node = child[node][bit];
    } while (node < kInnerNodes);
    path[depth] = static_cast<std::uint16_t>(node);

    // Semi-splay: the node at depth i changes places with its parent's sibling, then the
    // walk goes on two levels up, until it reaches the root or a child of the root.
    for (unsigned i = depth; i >= 2; i -= 2) {
      const unsigned c = path[i - 1];
      const unsigned d = path[i - 2];
      const unsigned other = side[i - 2] ^ 1u;
      const std::uint16_t u = child[d][other];
      child[d][other] = path[i];
      child[c][side[i - 1]] = u;
    }

    const unsigned symbol = node - kInnerNodes;
    if (symbol == kEndSymbol) {
      sink.Write(buffer, fill);
      return DecodeEnd::kEndCode;
    }
    if (fill == capacity) {
      sink.Write(buffer, fill);
      fill = 0;
    }
    buffer[fill++] = static_cast<std::uint8_t>(symbol);
  }
}

// The code stream in memory, handed out in blocks of `block` bytes (so callers can make
// codes straddle block edges); the plain bytes are appended to `out`.
DecodeEnd ExpandCodeStream(std::string_view code, std::string& out, std::size_t block = kBlockSize);

}  // namespace zb
