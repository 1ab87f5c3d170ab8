// On a code page 437 line: the two-byte UTF-8 forms of ä, ö, å, Ä, Ö and Å read as those
// letters, for callers whose BBS converts the door's output but hands their keys over
// unconverted. No CP437 caller types these pairs (they are "├ñ", "├Â" ...); every other
// byte, a lone C3 hex ("├") included, passes as it is. A C3 at the end of a read is held
// back for the rest of the pair, at most the escape timeout.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zb {

class Utf8LettersFilter {
 public:
  void Feed(std::span<const std::uint8_t> in, std::int64_t now_ms, std::vector<std::uint8_t>& out);
  // A held C3 that nothing completed within the timeout goes to `out` as it is.
  void Expire(std::int64_t now_ms, std::vector<std::uint8_t>& out);
  std::int64_t DueAtMs() const;

 private:
  bool held_ = false;
  std::int64_t held_since_ms_ = 0;
};

}  // namespace zb
