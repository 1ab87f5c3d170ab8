// A 64-bit hash of file contents (XXH3 from libxxhash), in one go or over pieces: the
// word table tells by it whether the word list it was made from is still the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace zb {

std::uint64_t ContentHash(std::string_view data);

// The same hash over data given in pieces: equal to ContentHash of them joined.
class ContentHasher {
 public:
  ContentHasher();
  ~ContentHasher();
  ContentHasher(const ContentHasher&) = delete;
  ContentHasher& operator=(const ContentHasher&) = delete;

  void Add(std::string_view data);
  std::uint64_t Result() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zb
