// Multitasker detection over the probe, and the idle release on Linux: block on the
// inputs for one time slice, whatever the kind.
#include "door/multitasker.hpp"

#include <array>

#include "door/console.hpp"
#include "door/door.hpp"
#include "platform/clock.hpp"
#include "platform/line.hpp"

namespace zb {

static_assert(kIdleSliceMs >= 10 && kIdleSliceMs <= 50, "a slice short enough for a quick key, long enough to idle");
static_assert(kKeypressedSliceMs > 0 && kKeypressedSliceMs < kIdleSliceMs,
              "some idle time, less than a key wait's slice");

std::uint8_t DetectMultitasker(MultitaskerProbe& probe) {
  if (probe.DosMajorVersion() >= 20) return kOs2;
  if (probe.DesqviewCheck() != 0xFF) return kDesqview;
  if (probe.WindowsCheck() == 0) return kWindows;
  if (probe.IpxCheck() == 0xFF) return kIpx;
  return kPlainDos;
}

void MultitaskerDetection(Door& door) {
  HostMultitaskerProbe probe;
  door.multitasker_kind = DetectMultitasker(probe);
}

int BoundedByKeyboard(Door& door, int ms) {
  // A keyboard holding a lone ESC finishes it only when it is asked again, and so does
  // the caller's line.
  const int line_limit = door.line != nullptr ? door.line->HeldInputDueMs() : -1;
  for (const int limit : {door.console.Backend().WaitLimitMs(), line_limit}) {
    if (limit >= 0 && limit < ms) ms = limit;
  }
  return ms;
}

void IdleRelease(Door& door, int slice_ms) {
  door.console.Flush();
  const std::array<int, 2> fds = {door.console.Backend().InputFd(), door.line != nullptr ? door.line->InputFd() : -1};
  door.clock.WaitForInput(fds, BoundedByKeyboard(door, slice_ms));
}

}  // namespace zb
