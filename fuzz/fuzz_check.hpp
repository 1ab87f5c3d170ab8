// What a fuzz target does when a property it checks does not hold: stop at once, so that
// libFuzzer keeps the input that broke it.
#pragma once

namespace zb::fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace zb::fuzz
