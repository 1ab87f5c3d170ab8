// Idle release on Linux: block on the inputs for one time slice.
#include "door/multitasker.hpp"

#include <array>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/line.hpp"
#include "platform/clock.hpp"

namespace zb {

void MultitaskerDetection(Door& door) { door.multitasker_kind = 0; }

void IdleRelease(Door& door) {
  door.console.Flush();
  const std::array<int, 2> fds = {door.console.Backend().InputFd(), door.line != nullptr ? door.line->InputFd() : -1};
  door.clock.WaitForInput(fds, kIdleSliceMs);
}

}  // namespace zb
