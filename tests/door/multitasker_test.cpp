// Multitasker detection over a scripted probe (order of the checks, first answer wins),
// the host's answer, and the idle release of every kind.
#include "door/multitasker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/terminal_io.hpp"
#include "support/fakes.hpp"

namespace zb {
namespace {

// Answers the four checks with the values given at construction and logs the order in which they
// are made, so a test can pin down both the verdict and the checks that led to it.
class ScriptedProbe final : public MultitaskerProbe {
 public:
  ScriptedProbe(std::uint8_t dos, std::uint8_t dv, std::uint16_t win, std::uint8_t ipx)
      : dos_(dos), dv_(dv), win_(win), ipx_(ipx) {}
  std::string asked;  // one letter per check made: V(ersion) D(ESQview) W(indows) I(PX)
  // Assignment binds tighter than the comma, so the letter is logged first and the scripted value
  // is what gets returned.
  std::uint8_t DosMajorVersion() override { return asked += 'V', dos_; }
  std::uint8_t DesqviewCheck() override { return asked += 'D', dv_; }
  std::uint16_t WindowsCheck() override { return asked += 'W', win_; }
  std::uint8_t IpxCheck() override { return asked += 'I', ipx_; }

 private:
  std::uint8_t dos_, dv_;
  std::uint16_t win_;
  std::uint8_t ipx_;
};

TEST(MultitaskerDetection, ChecksInOrderAndTheFirstAnswerWins) {
  struct Case {
    const char* what;
    ScriptedProbe probe;
    std::uint8_t kind;
    const char* asked;
  };
  // In the OS/2 2.x row the three later answers (0x00, 0x0000, 0xFF) would also have been hits, so
  // the lone "V" proves that version 20 ends the search, while 10 lets it run to the end. For
  // DESQview 0xFF is a no, and both 0x00 and 0x01 are a yes.
  Case cases[] = {
      {"plain DOS", {6, 0xFF, 0x160A, 0x00}, kPlainDos, "VDWI"},
      {"OS/2 2.x stops the checks", {20, 0x00, 0x0000, 0xFF}, kOs2, "V"},
      {"OS/2 1.x goes on", {10, 0xFF, 0x160A, 0x00}, kPlainDos, "VDWI"},
      {"DESQview", {6, 0x01, 0x160A, 0x00}, kDesqview, "VD"},
      {"DESQview before Windows", {6, 0x00, 0x0000, 0x00}, kDesqview, "VD"},
      {"Windows", {7, 0xFF, 0x0000, 0xFF}, kWindows, "VDW"},
      {"Windows check wants AX 0 exactly", {7, 0xFF, 0x0100, 0x00}, kPlainDos, "VDWI"},
      {"IPX on plain DOS", {6, 0xFF, 0x160A, 0xFF}, kIpx, "VDWI"},
  };
  // Taken by non-const reference because the probe writes its log into the case itself.
  for (Case& c : cases) {
    EXPECT_EQ(DetectMultitasker(c.probe), c.kind) << c.what;
    EXPECT_EQ(c.probe.asked, c.asked) << c.what;
  }
}

TEST(MultitaskerDetection, LinuxHostIsPlainDos) {
  test::DoorFixture f;
  // Starts from a kind other than the expected one, so the check passes just when the call
  // overwrites it.
  f.door.multitasker_kind = kIpx;
  MultitaskerDetection(f.door);
  EXPECT_EQ(f.door.multitasker_kind, kPlainDos);
}

TEST(IdleRelease, EveryKindWaitsOnKeyboardAndLineForOneShortSlice) {
  for (std::uint8_t kind = kPlainDos; kind <= kIpx; ++kind) {
    test::DoorFixture f;
    f.Remote();
    f.keyboard.input_fd = 7;
    f.line.input_fd = 9;
    f.door.multitasker_kind = kind;
    IdleRelease(f.door);
    // The cast prints a number; a std::uint8_t would be streamed as a character.
    ASSERT_EQ(f.clock.waits.size(), 1u) << "kind " << int(kind);
    EXPECT_EQ(f.clock.waits[0].fds, (std::vector<int>{7, 9})) << "kind " << int(kind);
    EXPECT_EQ(f.clock.waits[0].ms, kIdleSliceMs);
  }
}

TEST(IdleRelease, LocalModeWaitsOnTheKeyboardAlone) {
  test::DoorFixture f;
  f.keyboard.input_fd = 7;
  IdleRelease(f.door);
  ASSERT_EQ(f.clock.waits.size(), 1u);
  // -1 holds the line's place when there is no line to wait on.
  EXPECT_EQ(f.clock.waits[0].fds, (std::vector<int>{7, -1}));
}

TEST(IdleRelease, AKeyboardHoldingALoneEscIsAskedAgainInTime) {
  test::DoorFixture f;
  // A limit of 25 shortens the wait to 25 ms; -1, set below, means no limit, and the full slice
  // comes back.
  f.keyboard.wait_limit_ms = 25;
  IdleRelease(f.door);
  f.keyboard.wait_limit_ms = -1;
  IdleRelease(f.door);
  ASSERT_EQ(f.clock.waits.size(), 2u);
  EXPECT_EQ(f.clock.waits[0].ms, 25);
  EXPECT_EQ(f.clock.waits[1].ms, kIdleSliceMs);
}

TEST(IdleRelease, FreadkeyIdlesOnlyInPassesThatFoundNoKey) {
  struct Case {
    const char* what;
    bool remote;
    std::int64_t key_at_ms;
    std::size_t waits;
  };
  // Two and a half slices take three waits: the passes at 0, 1 and 2 slices find nothing, and the
  // one at 3 finds the key. A key due exactly at one slice is found after one wait.
  const Case cases[] = {
      {"caller's key already there", true, 0, 0},
      {"local key already there", false, 0, 0},
      {"caller's key after two and a half slices", true, kIdleSliceMs * 5 / 2, 3},
      {"local key after one slice", false, kIdleSliceMs, 1},
  };
  for (const Case& c : cases) {
    test::DoorFixture f;
    if (c.remote) {
      f.Remote();
      f.line.Type("k", c.key_at_ms);
    } else {
      f.keyboard.Type("k", c.key_at_ms);
    }
    f.door.last_seen_minute = static_cast<std::uint16_t>(f.clock.MinuteOfHour());
    EXPECT_EQ(Freadkey(f.door), 'k') << c.what;
    EXPECT_EQ(f.clock.waits.size(), c.waits) << c.what;
  }
}

TEST(IdleRelease, EmptyingTheInputBeforeAQuestionTakesOnlyAShortSlice) {
  // The loop a question starts with: the keys already typed are taken, then the one
  // pass that finds nothing idles for Fkeypressed's short slice, not a key wait's.
  const struct {
    const char* what;
    bool remote;
    const char* typed;
  } cases[] = {{"nothing typed, caller", true, ""},
               {"two keys typed, caller", true, "ab"},
               {"nothing typed, local", false, ""},
               {"one key typed, local", false, "x"}};
  for (const auto& c : cases) {
    test::DoorFixture f;
    if (c.remote) {
      f.Remote();
      f.line.Type(c.typed, 0);
    } else {
      f.keyboard.Type(c.typed, 0);
    }
    f.door.last_seen_minute = static_cast<std::uint16_t>(f.clock.MinuteOfHour());
    while (Fkeypressed(f.door)) Freadkey(f.door);
    // With "ab" two rounds take a key without waiting, then the third call finds nothing and
    // waits, so the count is one however many keys were typed.
    ASSERT_EQ(f.clock.waits.size(), 1u) << c.what;
    EXPECT_EQ(f.clock.waits[0].ms, kKeypressedSliceMs) << c.what;
  }
}

}  // namespace
}  // namespace zb
