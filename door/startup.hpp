// The door start-up: the command line, the run type, the door information, the active
// port and its line, the time accounting and status line, the greeting and the ANSI
// question. Returns only when the start-up has succeeded; otherwise ends the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zb {

struct Door;

void DoorStartup(Door& door, const std::vector<std::string>& args, std::string_view program_path,
                 std::string_view title, bool ansi_required);

}  // namespace zb
