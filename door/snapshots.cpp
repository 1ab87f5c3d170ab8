// Snapshots and repaint.
#include "door/snapshots.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "door/console.hpp"
#include "door/door.hpp"
#include "door/terminal_io.hpp"
#include "platform/program_exit.hpp"

namespace zb {
namespace {

// Buffer n of 1-5, allocating the five on first use; null for any other number.
Snapshot* SnapshotBuffer(Door& door, int number) {
  if (number < 1 || number > 5) return nullptr;
  AllocateSnapshots(door);
  return &(*door.snapshots)[static_cast<std::size_t>(number - 1)];
}

}  // namespace

void AllocateSnapshots(Door& door) {
  if (door.snapshots) return;
  try {
    door.snapshots = std::make_unique<std::array<Snapshot, 5>>();
  } catch (const std::bad_alloc&) {
    StopProgram(kExitOutOfMemory, SysopLine("out of memory"));
  }
}

void TakeSnapshot(Door& door, int number) {
  Snapshot* shot = SnapshotBuffer(door, number);
  if (shot == nullptr) return;
  const VideoMemory& video = door.console.Video();
  std::copy_n(video.begin(), shot->size(), shot->begin());
}

void Repaint(Door& door, int number) {
  const Snapshot* buffer = SnapshotBuffer(door, number);
  if (buffer == nullptr) return;
  const Snapshot& shot = *buffer;
  // Plain lines never redraw: the repaint is the console's alone.
  const CallerMuted console_only(door, door.plain_lines);
  const int column = door.console.WhereX();
  const int row = door.console.WhereY();
  Fcolor(door, 7, 0);
  Fclrscr(door);
  for (int r = 1; r <= 24; ++r) {
    Fgotoxy(door, 1, static_cast<std::uint8_t>(r));
    for (int c = 1; c <= 80; ++c) {
      const std::size_t at = static_cast<std::size_t>((r - 1) * 160 + (c - 1) * 2);
      const std::uint8_t ch = shot[at];
      const std::uint8_t attribute = shot[at + 1];
      Fcolor(door, attribute % 16, attribute / 16);
      // The last cell is left blank: writing it would scroll the window. A cell is
      // written as a cell: a control byte in it (a caller's name shows as glyphs) must
      // neither move the cursor nor reach the caller as a command.
      if (r != 24 || c != 80) FwriteGlyphs(door, std::string(1, static_cast<char>(ch)));
    }
  }
  Fgotoxy(door, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
}

}  // namespace zb
