// Multitasker detection and the idle release of the key waits.
//
// The detection asks a probe the four classic installation questions in a fixed order
// (DOS version for OS/2, DESQview, Windows, the IPX driver); the first that answers sets
// the kind. On Linux the host probe answers as plain DOS does, and the idle release of
// every kind is the same: block on the keyboard and the line for one short slice.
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

inline constexpr int kIdleSliceMs = 50;
// Fkeypressed's slice. Its callers empty the input before a question and stop at the
// first pass that finds nothing, so a whole slice there would only hold the question back.
inline constexpr int kKeypressedSliceMs = 5;

// Gives the rest of the time slice back: waits in poll() on the keyboard and the line
// until input arrives, for one slice of `slice_ms` at most.
void IdleRelease(Door& door, int slice_ms = kIdleSliceMs);

// `ms`, or less when the keyboard or the caller's line must be asked again sooner to
// finish a key.
int BoundedByKeyboard(Door& door, int ms);

}  // namespace zb
