// The visit driver: one caller from the door start-up to the return to the BBS.
#pragma once

#include <string>
#include <vector>

namespace zb {

struct Door;

// Runs the visit after the door layer is set up; returns the exit code.
int RunVisit(Door& door, const std::vector<std::string>& args, const std::string& program_path);

}  // namespace zb
