// The compressed word list (zorbeln.dat): layout and model.
//
//   offset 0   4 bytes   signature "ZRBN" (5A 52 42 4E), compared as one little-endian
//                        32-bit value with the expected signature the caller has set
//   offset 4   13 bytes  not interpreted (the encoder writes zeros)
//   offset 17  ...       code stream
//
// The code stream is an adaptive prefix code over 257 symbols (bytes 0-255 and the end
// symbol 256) after Jones's splay-tree code (1988). The code tree starts as the complete
// tree in heap order: inner node i has children 2i+1 (left) and 2i+2 (right), nodes
// 256-512 are the leaves of symbols 0-256, so a byte s below 255 is first coded as the
// eight bits of s+1. A symbol's code is its path from the root, root end first, 0 = left
// and 1 = right. After every symbol, the end symbol included, the tree is semi-splayed at
// that leaf (CodeTree::Splay), so frequent bytes drift towards short codes. Bits fill each
// byte from bit 0 to bit 7. Everything after the end code, and the spare high bits of its
// last byte, carries no meaning.
//
// Why this shape: the format predates this program and existing word lists must keep
// expanding bit for bit, so every detail above (initial tree, child per bit, splay step,
// bit order, header size) is fixed. Input and output move in 16,384-byte blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zb {

inline constexpr std::string_view kWordListSignature = "ZRBN";
inline constexpr std::uint16_t kWordListSignatureLow = 0x525A;   // "ZR" little-endian
inline constexpr std::uint16_t kWordListSignatureHigh = 0x4E42;  // "BN" little-endian
inline constexpr std::size_t kHeaderSize = 17;
inline constexpr std::size_t kBlockSize = 16384;
// The largest word list the game reads (and zorbeln-pack writes): 64 MiB, room for a
// list of 50 MB and some hundred times a list of every Finnish word. A larger file is no
// word list.
inline constexpr std::uint64_t kWordListMostBytes = 64 * 1024 * 1024;

}  // namespace zb
