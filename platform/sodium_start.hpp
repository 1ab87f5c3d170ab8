// libsodium, started before its first use by the league's signatures and the boards'
// secrets.
#pragma once

namespace zb {

// Starts libsodium; thread-safe, and a second call does nothing. It fails only when the
// system's random source cannot be opened, and nothing that makes keys or secrets may go
// on without one: the program aborts then.
void StartSodium();

}  // namespace zb
