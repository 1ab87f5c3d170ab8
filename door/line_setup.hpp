// Choosing the caller's line from the command line and the drop file.
#pragma once

#include <string>
#include <vector>

namespace zb {

// True when the caller's line will be stdin/stdout, so the sysop display must stay
// headless and nothing but line output may reach stdout.
bool CallerLineOnStdio(const std::vector<std::string>& args);

}  // namespace zb
