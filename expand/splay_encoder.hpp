// The word-list encoder: plain bytes to the code stream of the adaptive splay-tree code,
// and a whole word-list file (17-byte header with the signature, then the code stream).
// It follows exactly the model the expander decodes (see expand/expand_file.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

// The codes of every byte of `plain`, then the end code, packed least significant bit
// first; the spare high bits of the last byte are 0. `code_starts`, when given, receives
// the bit offset at which each code begins (the end code's last).
std::string EncodeCodeStream(std::string_view plain, std::vector<std::size_t>* code_starts = nullptr);

// "ZRBN", 13 zero bytes, then EncodeCodeStream(plain).
std::string PackWordListFile(std::string_view plain);

}  // namespace zb
