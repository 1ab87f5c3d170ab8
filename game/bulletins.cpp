// PLACEHOLDER until the bulletins are built.
#include "game/bulletins.hpp"

namespace zb {

void WriteBestPlayersBulletins(Door&, const VisitState&) {}

}  // namespace zb
