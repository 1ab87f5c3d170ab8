// The expander's decoding loop, shared by the file expander, the in-memory form and the
// word draw, which starts it from a point inside the code stream.
//
// Speed comes from four things, none of which changes the format:
// - the children sit in one table indexed by node * 2 + bit, with each child stored as
//   the index of its own pair, so a step down is an addition and a load and the walk
//   never branches on the bit;
// - bits come from a 64-bit reservoir topped up eight input bytes at a time;
// - the walk down the first levels is unrolled, each depth with its own exit, and the
//   entries it took are passed along as values rather than kept in a path array, so the
//   semi-splay that follows is straight-line code for that depth with no loop to
//   mispredict and no path to reload;
//   since a node's two entries are a pair, the sibling needed by each splay step is the
//   taken entry with its low bit flipped, and no bit of the code is looked at again;
// - deeper codes (rare: the splaying keeps common bytes near the root) and the last bits
//   of the input take a plain loop over a recorded path.
// The tree after each symbol is the same, step for step, as CodeTree::Splay gives.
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

namespace splay_detail {

// Entry node * 2 + bit holds that child, itself stored as node * 2: the index of its own
// pair of entries, so a step down is one addition and one load. Leaves are 512 and up.
using ChildTable = std::array<std::uint16_t, 2 * kInnerNodes>;
inline constexpr unsigned kFirstLeaf = 2 * kInnerNodes;

// Depths the unrolled walk handles (over 99% of the codes of a word list are at most 10
// bits long); more would spill the path out of registers. The reservoir holds at least
// this many bits on the fast path.
inline constexpr unsigned kUnrolledDepth = 10;

inline unsigned Bit(std::uint64_t code, unsigned depth) { return static_cast<unsigned>(code >> depth) & 1u; }

// One semi-splay step: `a` changes places with u, the sibling of its parent c. The walk
// left d (c's parent) through entry d_slot and c through entry c_slot, so u sits in the
// other entry of d_slot's pair and a in c_slot.
[[gnu::always_inline]] inline void SplayStep(ChildTable& child, unsigned d_slot, unsigned c_slot, unsigned a) {
  const unsigned other = d_slot ^ 1u;
  const std::uint16_t u = child[other];
  child[other] = static_cast<std::uint16_t>(a);
  child[c_slot] = u;
}

// Semi-splay after a walk of D levels; slots holds the entry the walk took at each depth
// from the root (depth 0) down to D - 1, and a is the leaf at depth D. The step moves two
// levels up each time, until it reaches the root or a child of the root.
template <unsigned D, std::size_t N>
[[gnu::always_inline]] inline void SplayAfterWalk(ChildTable& child, const std::array<unsigned, N>& slots, unsigned a) {
  if constexpr (D >= 2) {
    SplayStep(child, slots[D - 2], slots[D - 1], a);
    SplayAfterWalk<D - 2>(child, slots, slots[D - 2] & ~1u);
  }
}

// The unrolled walk one level below depth D, leaving through entry `slot`, with the
// entries taken above it passed along by value so they stay in registers. Returns the
// leaf reached and sets `depth`, or returns 0 when there is no leaf within kUnrolledDepth
// levels.
template <unsigned D, class... Above>
[[gnu::always_inline]] inline unsigned WalkFrom(ChildTable& child, std::uint64_t code, unsigned& depth, unsigned slot,
                                                Above... above) {
  const unsigned next = child[slot];
  if (next >= kFirstLeaf) {
    SplayAfterWalk<D + 1>(child, std::array<unsigned, D + 1>{above..., slot}, next);
    depth = D + 1;
    return next;
  }
  if constexpr (D + 1 < kUnrolledDepth) {
    return WalkFrom<D + 1>(child, code, depth, next + Bit(code, D + 1), above..., slot);
  } else {
    return 0;
  }
}

}  // namespace splay_detail

// A decoder that can stop between any two symbols and go on later, or start from a point
// inside a code stream whose tree it is given.
//
// Source: `std::size_t Next(const std::uint8_t*& data)` hands out the next block of the
// code stream and returns its size, 0 at the end of the input.
class SplayDecoder {
 public:
  enum class Stop {
    kFull,       // `capacity` bytes decoded; more may follow
    kEndCode,    // the end code was read
    kTruncated,  // the input ran out before it
  };

  // At the start of a code stream, the tree in its initial shape.
  SplayDecoder() {
    for (unsigned i = 0; i < 2 * kInnerNodes; ++i) child_[i] = static_cast<std::uint16_t>(2 * (i + 1));
  }

  // Inside a code stream: `tree` is the tree's shape there, and the source's first byte is
  // the one that holds the next code's first bit, after `skip_bits` (0-7) used bits.
  SplayDecoder(const CodeTree& tree, unsigned skip_bits) : skip_(skip_bits & 7u) {
    for (unsigned i = 0; i < kInnerNodes; ++i) {
      child_[2 * i] = static_cast<std::uint16_t>(2 * tree.left[i]);
      child_[2 * i + 1] = static_cast<std::uint16_t>(2 * tree.right[i]);
    }
  }

  // The tree's shape now, between two symbols.
  CodeTree Tree() const {
    CodeTree tree;
    for (unsigned i = 0; i < kInnerNodes; ++i) {
      tree.left[i] = static_cast<std::uint16_t>(child_[2 * i] / 2);
      tree.right[i] = static_cast<std::uint16_t>(child_[2 * i + 1] / 2);
    }
    for (unsigned i = 0; i < kInnerNodes; ++i) {
      tree.parent[tree.left[i]] = static_cast<std::uint8_t>(i);
      tree.parent[tree.right[i]] = static_cast<std::uint8_t>(i);
    }
    return tree;
  }

  // Bits of the input the symbols decoded so far took (skipped bits included).
  std::uint64_t BitsUsed() const { return delivered_ * 8 - static_cast<std::uint64_t>(in_end_ - in_) * 8 - available_; }

  // Decodes into `out` until `capacity` bytes are there, the end code or the end of the
  // input; `produced` is set to the bytes written.
  template <class Source>
  Stop Decode(Source& source, std::uint8_t* out, std::size_t capacity, std::size_t& produced);

 private:
  splay_detail::ChildTable child_;
  const std::uint8_t* in_ = nullptr;
  const std::uint8_t* in_end_ = nullptr;
  bool input_done_ = false;
  std::uint64_t bits_ = 0;  // the next `available_` bits of the stream, first bit lowest
  unsigned available_ = 0;
  unsigned skip_ = 0;            // bits still to drop before the first code
  std::uint64_t delivered_ = 0;  // bytes the source has handed out
};

template <class Source>
SplayDecoder::Stop SplayDecoder::Decode(Source& source, std::uint8_t* buffer, std::size_t capacity,
                                        std::size_t& produced) {
  using namespace splay_detail;
  // The loop works on local copies, which no byte store can alias.
  ChildTable child = child_;
  const std::uint8_t* in = in_;
  const std::uint8_t* in_end = in_end_;
  bool input_done = input_done_;
  std::uint64_t bits = bits_;
  unsigned available = available_;
  std::uint64_t delivered = delivered_;
  std::size_t fill = 0;

  // Tops the reservoir up to at least 56 bits, or to what the input still holds.
  auto top_up = [&] {
    while (available < 56) {
      if (in_end - in >= 8) {
        std::uint64_t word = 0;
        for (int k = 7; k >= 0; --k) word = (word << 8) | in[k];
        bits |= word << available;
        const unsigned take = (63 - available) >> 3;
        in += take;
        available += take * 8;
      } else if (in != in_end) {
        bits |= static_cast<std::uint64_t>(*in++) << available;
        available += 8;
      } else if (input_done) {
        return;
      } else {
        const std::size_t n = source.Next(in);
        in_end = in + n;
        delivered += n;
        if (n == 0) input_done = true;
      }
    }
  };
  auto finish = [&](Stop stop) {
    child_ = child;
    in_ = in;
    in_end_ = in_end;
    input_done_ = input_done;
    bits_ = bits;
    available_ = available;
    delivered_ = delivered;
    produced = fill;
    return stop;
  };

  if (skip_ > 0) {
    top_up();
    if (available < skip_) return finish(Stop::kTruncated);
    bits >>= skip_;
    available -= skip_;
    skip_ = 0;
  }

  std::array<unsigned, kInnerNodes + 1> path;  // node at each depth on the slow path
  while (fill < capacity) {
    if (available < kUnrolledDepth) top_up();
    unsigned leaf = 0;
    unsigned depth = 0;
    if (available >= kUnrolledDepth) leaf = WalkFrom<0>(child, bits, depth, Bit(bits, 0));
    if (leaf != 0) {
      bits >>= depth;
      available -= depth;
    } else {
      // Deep code, or the last bits of the input: bit by bit over a recorded path.
      std::uint64_t sides[kInnerNodes / 64] = {};
      depth = 0;
      unsigned at = 0;
      do {
        if (available == 0) {
          top_up();
          if (available == 0) return finish(Stop::kTruncated);
        }
        const unsigned bit = static_cast<unsigned>(bits & 1);
        bits >>= 1;
        --available;
        path[depth] = at;
        sides[depth / 64] |= static_cast<std::uint64_t>(bit) << (depth % 64);
        ++depth;
        at = child[at + bit];
      } while (at < kFirstLeaf);
      path[depth] = at;
      leaf = at;
      auto side = [&](unsigned k) { return static_cast<unsigned>(sides[k / 64] >> (k % 64)) & 1u; };
      for (unsigned i = depth; i >= 2; i -= 2) {
        const unsigned other = path[i - 2] + (side(i - 2) ^ 1u);
        const std::uint16_t u = child[other];
        child[other] = static_cast<std::uint16_t>(path[i]);
        child[path[i - 1] + side(i - 1)] = u;
      }
    }

    const unsigned symbol = leaf / 2 - kInnerNodes;
    if (symbol == kEndSymbol) return finish(Stop::kEndCode);
    buffer[fill++] = static_cast<std::uint8_t>(symbol);
  }
  return finish(Stop::kFull);
}

// Sink: `void Write(const std::uint8_t* data, std::size_t size)` takes each full output
// block of `capacity` bytes from `buffer`, and the remainder at the end (also when the
// input ran out, so the caller sees everything decoded).
template <class Source, class Sink>
DecodeEnd DecodeCodeStream(Source& source, std::uint8_t* buffer, std::size_t capacity, Sink& sink) {
  SplayDecoder decoder;
  for (;;) {
    std::size_t produced = 0;
    const SplayDecoder::Stop stop = decoder.Decode(source, buffer, capacity, produced);
    sink.Write(buffer, produced);
    if (stop == SplayDecoder::Stop::kEndCode) return DecodeEnd::kEndCode;
    if (stop == SplayDecoder::Stop::kTruncated) return DecodeEnd::kTruncated;
  }
}

// The code stream in memory, handed out in blocks of `block` bytes (so callers can make
// codes straddle block edges); the plain bytes are appended to `out`.
DecodeEnd ExpandCodeStream(std::string_view code, std::string& out, std::size_t block = kBlockSize);

}  // namespace zb
