// The best-players bulletins: the ten best on the screen, and the ANSI and plain files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zb {

struct Door;
struct VisitState;
class PlayerRegister;

void WriteBestPlayersBulletins(Door& door, const VisitState& visit);

// The two bulletin files alone, from `players`, as the next visit would write them; for
// the register tool, which has no screen. A bulletin with no name is not written. With a
// `date` ("2026-12-24") each goes to its name with the date before the extension
// ("best-2026-12-24.ans"), beside it. Returns the names written (CP437).
std::vector<std::string> RewriteBestPlayersBulletinFiles(const PlayerRegister& players, std::string_view date = {});

}  // namespace zb
