// The program around one visit: the platform set up (display, keyboard, clock, signals),
// the door layer initialised, the visit run, and every exit path restoring the terminal.
#pragma once

#include <functional>

namespace zb {

int ZorbelinMain(int argc, char** argv);

// Runs `run` and gives its exit code; an allocation that fails anywhere in it ends with
// exit code 203 and one line on stderr.
int RunGuarded(const std::function<int()>& run);

}  // namespace zb
