// Which terminal types the door takes for UTF-8 terminals.
#include "platform/terminal_type.hpp"

#include <gtest/gtest.h>

namespace zb {
namespace {

// Checks which type names count as UTF-8 terminals, with letter case ignored and the empty name
// refused.
TEST(TerminalType, Utf8FamiliesAndBbsTerminals) {
  struct Case {
    const char* type;
    bool utf8;
  };
  // A family name has to be the whole type or be followed by a separator: xterm-256color and
  // screen.xterm-256color count, while xtermish does not.
  const Case cases[] = {
      {"xterm", true},
      {"xterm-256color", true},
      {"XTERM", true},
      {"screen", true},
      {"screen.xterm-256color", true},
      {"tmux-256color", true},
      {"linux", true},
      {"vt100", true},
      {"vt220", true},
      {"rxvt-unicode-256color", true},
      {"alacritty", true},
      {"foot", true},
      {"ansi", false},
      {"ANSI-BBS", false},
      {"pcansi", false},
      {"syncterm", false},
      {"cp437", false},
      {"", false},
      {"dumb", false},
      {"xtermish", false},
      {"vt52", false},
      {"stx", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8TerminalType(c.type), c.utf8) << c.type;
}

}  // namespace
}  // namespace zb
