// The program around one visit: the platform set up (display, keyboard, clock, signals),
// the door layer initialised, the visit run, and every exit path restoring the terminal.
#pragma once

namespace zb {

int ZorbelinMain(int argc, char** argv);

}  // namespace zb
