// The hook table, the error hook and its default, the error exit, and the door layer
// defaults set once at program start.
#pragma once

#include <cstdint>

namespace zb {

struct Door;

void DoorLayerDefaults(Door& door);

// Scan codes 59-68 (F1-F10) run hook slots 1-10; every other scan code is dropped.
void FunctionKeyDispatch(Door& door, std::uint8_t scan_code);

// Calls the error hook; with its default this does not return.
void RaiseError(Door& door, std::uint8_t code);

// The default error hook: "Error <code><text>" on both sides, then exit code 0.
[[noreturn]] void ErrorExit(Door& door, std::uint8_t code);

}  // namespace zb
