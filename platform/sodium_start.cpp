// Starting libsodium.
#include "platform/sodium_start.hpp"

#include <sodium.h>

#include <cstdlib>

namespace zb {

void StartSodium() {
  if (sodium_init() < 0) std::abort();
}

}  // namespace zb
