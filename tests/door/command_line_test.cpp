// Switches and plain words of the command line.
#include "door/command_line.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zb {
namespace {

struct SwitchCase {
  Arguments args;
  char letter;
  int index;
  std::int32_t value;
};

TEST(Switches, FindTheLeftmostSwitchAndItsValue) {
  const SwitchCase cases[] = {
      {{"/D2", "file"}, 'D', 1, 2},
      {{"file", "-d3"}, 'D', 2, 3},  // "-" works as "/", a lower-case letter as its capital
      {{"/d1"}, 'D', 1, 1},
      {{"-T30"}, 't', 1, 30},
      {{"/T15", "/T99"}, 'T', 1, 15},  // the leftmost counts
      {{"/D"}, 'D', 1, 0},             // empty value
      {{"/Dx"}, 'D', 1, 0},            // not a number
      {{"/D$A"}, 'D', 1, 10},
      {{"/D-1"}, 'D', 1, -1},
      {{"/"}, 'D', 0, 0},  // a lone switch character has no letter
      {{"-", "/"}, '\0', 0, 0},
      {{"/?"}, '?', 1, 0},
      {{"/H"}, 'h', 1, 0},
      {{"/["}, '{', 0, 0},  // only A-Z are folded
      {{"/{"}, '[', 0, 0},
      {{"D2"}, 'D', 0, 0},  // a plain word
      {{}, 'D', 0, 0},
      {{"/Ptcp:127.0.0.1:23"}, 'P', 1, 0},
  };
  for (const SwitchCase& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(SwitchIndex(c.args, c.letter), c.index) << shown;
    EXPECT_EQ(SwitchPresent(c.args, c.letter), c.index != 0) << shown;
    EXPECT_EQ(SwitchValue(c.args, c.letter), c.value) << shown;
  }
}

TEST(Switches, TextIsTheArgumentFromItsThirdCharacter) {
  const Arguments args{"/Ptcp:127.0.0.1:2323", "/M", "/P/dev/ttyS1"};
  EXPECT_EQ(SwitchText(args, 'P'), "tcp:127.0.0.1:2323");
  EXPECT_EQ(SwitchText(args, 'M'), "");
  EXPECT_EQ(SwitchText(args, 'C'), "");
}

TEST(PlainWords, AreCountedAndPickedAmongThemselves) {
  const Arguments args{"/D0", "DUVED", "-T5", "VOVIVORU", "/", "x"};
  EXPECT_EQ(NonSwitchCount(args), 3);
  EXPECT_EQ(NonSwitchParam(args, 1), "DUVED");
  EXPECT_EQ(NonSwitchParam(args, 2), "VOVIVORU");
  EXPECT_EQ(NonSwitchParam(args, 3), "x");
  EXPECT_EQ(NonSwitchParam(args, 4), "");
  EXPECT_EQ(NonSwitchParam(args, 0), "");
}

TEST(PlainWords, AnAbsolutePathIntoAFolderIsAWordNotASwitch) {
  char folder[] = "/tmp/zb_cmdline_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/door.sys";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const std::string missing = std::string(folder) + "/DOOR32.SYS";  // not there: still a path
  const Arguments args{"/D2", file, missing, "/hidden/not/there", "/P/dev/ttyS1", "/Tmp"};
  EXPECT_EQ(NonSwitchCount(args), 2);
  EXPECT_EQ(NonSwitchParam(args, 1), file);
  EXPECT_EQ(NonSwitchParam(args, 2), missing);
  EXPECT_EQ(SwitchIndex(args, 'H'), 4);  // no folder /hidden/not: a switch
  EXPECT_EQ(SwitchText(args, 'P'), "/dev/ttyS1");
  EXPECT_EQ(SwitchIndex(args, 'T'), 6);  // "/tmp/..." is not /T
  std::remove(file.c_str());
  ::rmdir(folder);
}

TEST(ArgumentText, TurnsUtf8IntoCp437AndKeepsOtherBytes) {
  EXPECT_EQ(ArgumentText("Matti"), "Matti");
  EXPECT_EQ(ArgumentText("J\xC3\xA4rvi"), "J\x84rvi");  // ä
  EXPECT_EQ(ArgumentText("J\x84rvi"), "J\x84rvi");      // already CP437
}

}  // namespace
}  // namespace zb
