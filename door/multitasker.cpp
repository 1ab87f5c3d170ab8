// Multitasker detection over the probe, and the idle release on Linux: block on the
// inputs until the next deadline of a pass, whatever the kind.
#include "door/multitasker.hpp"

#include <array>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/time_accounting.hpp"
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

namespace {

int AtMost(int ms, int limit) { return limit >= 0 && limit < ms ? limit : ms; }

// The pass has flushed the line; the sysop's screen is shown before the wait. Bytes the
// line could not hand over yet make it watch for room as well, when `watch_room` says so.
void WaitOnInputs(Door& door, int ms, bool watch_room) {
  door.console.Flush();
  const int out_fd = watch_room && door.line != nullptr ? door.line->OutputRoomFd() : -1;
  const std::array<int, 2> fds = {door.console.Backend().InputFd(), door.line != nullptr ? door.line->InputFd() : -1};
  if (out_fd >= 0)
    door.clock.WaitForInputOrRoom(fds, out_fd, ms);
  else
    door.clock.WaitForInput(fds, ms);
}

}  // namespace

int BoundedByKeyboard(Door& door, int ms) {
  // A keyboard holding a lone ESC finishes it only when it is asked again.
  return AtMost(ms, door.console.Backend().WaitLimitMs());
}

int BoundedByLine(Door& door, int ms) {
  if (door.line == nullptr) return ms;
  const Line& line = *door.line;
  if (line.InputFd() < 0) ms = AtMost(ms, kIdleSliceMs);
  ms = AtMost(ms, line.HeldInputDueMs());
  return AtMost(ms, line.CarrierCheckMs());
}

void IdleRelease(Door& door, int limit_ms) {
  const int tick = MsToNextMinuteTick(door);
  const int ms = AtMost(tick >= 0 ? tick : kIdleSliceMs, limit_ms);
  WaitOnInputs(door, BoundedByLine(door, BoundedByKeyboard(door, ms)), false);
}

void OutputWait(Door& door) {
  const int tick = MsToNextMinuteTick(door);
  const int ms = AtMost(kIdleSliceMs, tick);
  WaitOnInputs(door, BoundedByLine(door, BoundedByKeyboard(door, ms)), true);
}

}  // namespace zb
