// Multitasker detection and the idle release of the key waits.
//
// The detection asks a probe the four classic installation questions in a fixed order
// (DOS version for OS/2, DESQview, Windows, the IPX driver); the first that answers sets
// the kind. On Linux the host probe answers as plain DOS does, and the idle release of
// every kind is the same: block on the keyboard, the line and the signals until the next
// thing a pass would act on.
#pragma once

#include <cstdint>

namespace zb {

struct Door;

inline constexpr std::uint8_t kPlainDos = 0;
inline constexpr std::uint8_t kDesqview = 1;
inline constexpr std::uint8_t kWindows = 2;
inline constexpr std::uint8_t kOs2 = 3;
inline constexpr std::uint8_t kIpx = 4;

// The answers of the installation checks, as the registers come back.
class MultitaskerProbe {
 public:
  virtual ~MultitaskerProbe() = default;
  // DOS get-version: the major version (AL).
  virtual std::uint8_t DosMajorVersion() = 0;
  // DOS set-date with the DESQview signature: AL, FFh when the date is refused.
  virtual std::uint8_t DesqviewCheck() = 0;
  // Identify Windows: AX, 0 under Windows.
  virtual std::uint16_t WindowsCheck() = 0;
  // IPX installation check: AL, FFh when the driver is present.
  virtual std::uint8_t IpxCheck() = 0;
};

// The probe of this host: none of those environments exists here, so it answers as a
// plain DOS machine would.
class HostMultitaskerProbe final : public MultitaskerProbe {
 public:
  std::uint8_t DosMajorVersion() override { return 5; }
  std::uint8_t DesqviewCheck() override { return 0xFF; }
  std::uint16_t WindowsCheck() override { return 0x160A; }
  std::uint8_t IpxCheck() override { return 0x00; }
};

std::uint8_t DetectMultitasker(MultitaskerProbe& probe);

// Sets door.multitasker_kind from the host probe.
void MultitaskerDetection(Door& door);

// The longest wait of a pass that cannot see its next deadline (a clock that cannot say
// how far the next minute is, a line without a descriptor to wake it) and of a pass whose
// output is still on its way: then the pass asks again after this slice.
inline constexpr int kIdleSliceMs = 50;
// Fkeypressed's slice. Its callers empty the input before a question and stop at the
// first pass that finds nothing, so a longer wait there would only hold the question back.
inline constexpr int kKeypressedSliceMs = 5;

// Gives the time back until something can happen: called after the pass has flushed the
// caller's line, it shows the sysop's screen, then blocks in one wait on the keyboard, the
// caller's line and the signals until input comes or the next deadline of a pass falls due (the minute tick with the
// time-up and inactivity steps, a held key's or byte's escape timeout, a carrier check
// the line needs); never longer than `limit_ms` when that is 0 or more.
void IdleRelease(Door& door, int limit_ms = -1);

// The wait of a pass whose port output is not yet empty, which gives no time away: the
// same inputs, and room on the line while it still holds bytes, for one slice at most.
void OutputWait(Door& door);

// `ms`, or less when the keyboard must be asked again sooner to finish a key.
int BoundedByKeyboard(Door& door, int ms);
// `ms`, or less when the caller's line must be asked again sooner: input it holds back
// falls due, its carrier needs a look, or it has no descriptor to wake a wait.
int BoundedByLine(Door& door, int ms);

}  // namespace zb
