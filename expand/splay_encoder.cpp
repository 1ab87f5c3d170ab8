// Encoding with the shared code tree: each symbol's path is found leaf to root through
// the parent table and sent root end first.
#include "expand/splay_encoder.hpp"

#include <array>
#include <cstdint>

#include "expand/code_tree.hpp"
#include "expand/word_list_format.hpp"

namespace zb {
namespace {

class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  std::size_t Written() const { return out_.size() * 8 - ((8 - count_) & 7); }
  void Put(unsigned bit) {
    if (count_ == 0) out_.push_back('\0');
    if (bit != 0) out_.back() = static_cast<char>(static_cast<unsigned char>(out_.back()) | (1u << count_));
    count_ = (count_ + 1) & 7;
  }

 private:
  std::string& out_;
  unsigned count_ = 0;
};

void EncodeSymbol(CodeTree& tree, int symbol, BitWriter& bits) {
  // A path is at most 256 steps long: the tree has 256 inner nodes.
  std::array<std::uint8_t, kInnerNodes> path{};
  int depth = 0;
  for (int node = symbol + kInnerNodes; node != 0;) {
    const int up = tree.parent[node];
    path[depth++] = tree.right[up] == node ? 1 : 0;
    node = up;
  }
  while (depth > 0) bits.Put(path[--depth]);
  tree.Splay(symbol);
}

}  // namespace

std::string EncodeCodeStream(std::string_view plain, std::vector<std::size_t>* code_starts) {
  std::string out;
  out.reserve(plain.size() * 3 / 4 + 16);
  BitWriter bits(out);
  CodeTree tree;
  auto encode = [&](int symbol) {
    if (code_starts != nullptr) code_starts->push_back(bits.Written());
    EncodeSymbol(tree, symbol, bits);
  };
  for (const char c : plain) encode(static_cast<unsigned char>(c));
  encode(kEndSymbol);
  return out;
}

std::string PackWordListFile(std::string_view plain) {
  std::string file(kWordListSignature);
  file.append(kHeaderSize - kWordListSignature.size(), '\0');
  file += EncodeCodeStream(plain);
  return file;
}

}  // namespace zb
