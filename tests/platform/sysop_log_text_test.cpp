// Lines for the sysop's log: control characters from names and settings are escaped,
// everything else passes as it is.
#include "platform/sysop_log_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zb {
namespace {

TEST(SysopLogText, EscapesEveryControlCharacter) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Zorbelin: plain text", "Zorbelin: plain text"},
      {"K\xC3\xA4ytt\xC3\xB6 \xE2\x96\x91", "K\xC3\xA4ytt\xC3\xB6 \xE2\x96\x91"},  // UTF-8 text stays
      {"\x1B]2;owned\x07\x1B[2J\r\n", "\\x1B]2;owned\\x07\\x1B[2J\\x0D\\x0A"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\x7F", "tab\\x09here\\x7F"},
      {"c1 \xC2\x9B"
       "2J",
       "c1 \\u009B2J"},  // 8-bit CSI as UTF-8
      {"raw \x9B"
       "2J \xFF",
       "raw \\x9B2J \\xFF"},  // bytes that are not UTF-8
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(SysopLogText(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace zb
