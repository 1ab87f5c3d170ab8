// The repaint after the caller's line switched its character set late: under ANSI the
// whole screen as Ctrl-R draws it, before the ANSI answer the rows written so far again;
// once only, with a note for the sysop.
#include "door/charset_switch.hpp"

#include <gtest/gtest.h>

#include <string>

#include "door/door.hpp"
#include "door/terminal_io.hpp"
#include "support/fakes.hpp"

namespace zb::test {
namespace {

TEST(CharsetSwitch, RepaintsOnceTheWayTheEmulationAllows) {
  const struct {
    char emulation;
    const char* starts;  // what the repaint sends first
    const char* holds;   // what it sends of the screen
  } cases[] = {
      {'N', "\r\nQuelvon", "Quelvon\r\n\r\nOnko ?"},
      {'A', "\x1b[0;37;40m\x1b[2J", "Quelvon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emulation);
    DoorFixture f;
    f.Remote(c.emulation);
    Fwriteln(f.door, "Quelvon");
    Fwriteln(f.door);
    Fwrite(f.door, "Onko ?");
    const std::size_t before = f.line.sent.size();
    RepaintIfCharsetSwitched(f.door);
    EXPECT_EQ(f.line.sent.size(), before) << "no switch, no repaint";
    f.line.charset_switched = true;
    f.line.charset = CharsetChoice::kUtf8;
    RepaintIfCharsetSwitched(f.door);
    const std::string repaint = f.line.sent.substr(before);
    EXPECT_EQ(repaint.find(c.starts), 0u) << Hex(repaint);
    EXPECT_NE(repaint.find(c.holds), std::string::npos) << Hex(repaint);
    ASSERT_EQ(f.door.sysop_notes.size(), 1u);
    EXPECT_NE(f.door.sysop_notes[0].find("speaks UTF-8"), std::string::npos) << f.door.sysop_notes[0];
    const std::size_t after = f.line.sent.size();
    RepaintIfCharsetSwitched(f.door);
    EXPECT_EQ(f.line.sent.size(), after) << "repainted twice for one switch";
  }
}

}  // namespace
}  // namespace zb::test
