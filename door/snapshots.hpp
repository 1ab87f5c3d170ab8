// Screen snapshots: five copies of rows 1-24 of video memory, and the repaint of one of
// them on both screens, cell by cell.
#pragma once

namespace zb {

struct Door;

void AllocateSnapshots(Door& door);
// Numbers outside 1-5 are ignored.
void TakeSnapshot(Door& door, int number);  // 1-5
void Repaint(Door& door, int number);       // 1-5, the whole window

}  // namespace zb
