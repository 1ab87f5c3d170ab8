// The adaptive code tree of the word-list format: 256 inner nodes (0 is the root) and 257
// leaves (node 256 + s for symbol s, symbol 256 marking the end of the data). A 0-bit
// selects the left child, a 1-bit the right one; after every symbol the tree is
// semi-splayed at that symbol's leaf. The encoder walks it leaf to root through the
// parent table; the expander has its own faster walk of the same model.
#pragma once

#include <array>
#include <cstdint>

namespace zb {

inline constexpr int kInnerNodes = 256;
inline constexpr int kTreeNodes = 513;
inline constexpr int kEndSymbol = 256;

struct CodeTree {
  std::array<std::uint16_t, kInnerNodes> left{};
  std::array<std::uint16_t, kInnerNodes> right{};
  std::array<std::uint8_t, kTreeNodes> parent{};

  // The complete tree in heap order: symbols 0-254 at depth 8, 255 and the end at 9.
  CodeTree();

  // Lifts the symbol's leaf by exchanging each second node on its path with the sibling
  // of its parent, from the leaf up to the root.
  void Splay(int symbol);
};

}  // namespace zb
