// Multitasker detection over a scripted probe (order of the checks, first answer wins),
// the host's answer, and the idle release of every kind.
#include "door/multitasker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.hpp"

namespace zb {
namespace {

class ScriptedProbe final : public MultitaskerProbe {
 public:
  ScriptedProbe(std::uint8_t dos, std::uint8_t dv, std::uint16_t win, std::uint8_t ipx)
      : dos_(dos), dv_(dv), win_(win), ipx_(ipx) {}
  std::string asked;  // one letter per check made: V(ersion) D(ESQview) W(indows) I(PX)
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
  for (Case& c : cases) {
    EXPECT_EQ(DetectMultitasker(c.probe), c.kind) << c.what;
    EXPECT_EQ(c.probe.asked, c.asked) << c.what;
  }
}

TEST(MultitaskerDetection, LinuxHostIsPlainDos) {
  test::DoorFixture f;
  f.door.multitasker_kind = kIpx;
  MultitaskerDetection(f.door);
  EXPECT_EQ(f.door.multitasker_kind, kPlainDos);
}

// A clock that records what each wait was asked to watch.
class WaitRecorder final : public Clock {
 public:
  struct Wait {
    std::vector<int> fds;
    int ms;
  };
  std::vector<Wait> waits;
  int MinuteOfHour() override { return 0; }
  CivilDate Today() override { return {2026, 12, 23}; }
  std::uint64_t Seed() override { return 1; }
  void SleepMs(int) override {}
  void WaitForInput(std::span<const int> fds, int ms) override { waits.push_back({{fds.begin(), fds.end()}, ms}); }
};

class KeyboardWithFd final : public ConsoleBackend {
 public:
  void Present(const VideoMemory&, int, int) override {}
  void PollKeys(std::deque<std::uint8_t>&, int) override {}
  int InputFd() const override { return 7; }
};

class LineWithFd final : public Line {
 public:
  bool Open(std::string&) override { return true; }
  bool Carrier() override { return true; }
  bool DataReady() override { return false; }
  std::uint8_t ReadChar() override { return 0; }
  bool OutEmpty() override { return true; }
  void SendChar(std::uint8_t) override {}
  void Flush() override {}
  int InputFd() const override { return 9; }
};

TEST(IdleRelease, EveryKindWaitsOnKeyboardAndLineForOneShortSlice) {
  for (std::uint8_t kind = kPlainDos; kind <= kIpx; ++kind) {
    WaitRecorder clock;
    KeyboardWithFd keyboard;
    LineWithFd line;
    Console console(keyboard, clock);
    Door door(console, clock);
    door.multitasker_kind = kind;
    door.line = &line;
    IdleRelease(door);
    ASSERT_EQ(clock.waits.size(), 1u) << "kind " << int(kind);
    EXPECT_EQ(clock.waits[0].fds, (std::vector<int> {7, 9})) << "kind " << int(kind);
    EXPECT_EQ(clock.waits[0].ms, kIdleSliceMs);
  }
}

TEST(IdleRelease, LocalModeWaitsOnTheKeyboardAlone) {
  WaitRecorder clock;
  KeyboardWithFd keyboard;
  Console console(keyboard, clock);
  Door door(console, clock);
  IdleRelease(door);
  ASSERT_EQ(clock.waits.size(), 1u);
  EXPECT_EQ(clock.waits[0].fds, (std::vector<int> {7, -1}));
}

}  // namespace
}  // namespace zb
