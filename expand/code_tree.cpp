// The code tree's initial shape and its semi-splay step.
#include "expand/code_tree.hpp"

namespace zb {

// Starts as a balanced tree with node 0 as root and node n's children at 2n + 1 and 2n + 2; Splay
// then shortens the path of a symbol, whose leaf is symbol + kInnerNodes.
CodeTree::CodeTree() {
  for (int n = 1; n < kTreeNodes; ++n) parent[n] = static_cast<std::uint8_t>((n - 1) / 2);
  for (int i = 0; i < kInnerNodes; ++i) {
    left[i] = static_cast<std::uint16_t>(2 * i + 1);
    right[i] = static_cast<std::uint16_t>(2 * i + 2);
  }
}

// Each round swaps node a with its parent's sibling u, then continues from grandparent d, updating
// child and parent links together. A leaf at depth 4 ends at depth 2.
void CodeTree::Splay(int symbol) {
  int a = symbol + kInnerNodes;
  for (;;) {
    const int c = parent[a];
    if (c == 0) return;
    const int d = parent[c];
    int u;
    if (left[d] == c) {
      u = right[d];
      right[d] = static_cast<std::uint16_t>(a);
    } else {
      u = left[d];
      left[d] = static_cast<std::uint16_t>(a);
    }
    if (left[c] == a) {
      left[c] = static_cast<std::uint16_t>(u);
    } else {
      right[c] = static_cast<std::uint16_t>(u);
    }
    parent[a] = static_cast<std::uint8_t>(d);
    parent[u] = static_cast<std::uint8_t>(c);
    a = d;
    if (a == 0) return;
  }
}

}  // namespace zb
