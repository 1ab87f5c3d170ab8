// The sysop chat (the F1 hook) and the time-left wording of its heading.
#pragma once

#include <string>

namespace zb {

struct Door;

void SysopChat(Door& door);

// The minutes-left text as an English phrase ("2 hours and 5 minutes.").
std::string TimeLeftWording(const Door& door);

}  // namespace zb
