// The best-players bulletins: the ten best on the screen, and the ANSI and plain files.
#pragma once

namespace zb {

struct Door;
struct VisitState;

void WriteBestPlayersBulletins(Door& door, const VisitState& visit);

}  // namespace zb
