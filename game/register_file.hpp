// The player register on disk: the file zorbeln.usr in the current folder (64000 bytes,
// the layout of game/player_register.hpp), looked up case-insensitively.
//
// Several nodes of one BBS may run the game at once in the same folder, so a write never
// truncates the register in place: the new bytes go to a new file beside it, are synced
// and renamed over it (the old file keeps its permissions and survives a full disk).
// Creating and saving happen under an exclusive flock on zorbeln.lck beside it, and a
// save re-reads the register as it is then and puts into it only the caller's record,
// so what another node saved meanwhile stays. Reads need no lock: a rename is atomic.
#pragma once

#include "game/player_register.hpp"

namespace zb {

inline constexpr const char* kRegisterFileName = "ZORBELN.USR";
inline constexpr const char* kRegisterLockName = "ZORBELN.LCK";

// True when the register file can be opened for reading and writing.
bool RegisterExists();

// The first 64000 bytes of the file; a shorter file stops with I/O error 100.
void LoadRegister(PlayerRegister& players);

// Fills `players` with the empty record in every slot and writes the new file, unless
// another node created the register meanwhile: then that register is loaded instead.
// A file that exists but cannot be opened for writing stops with its I/O error.
void CreateRegister(PlayerRegister& players);

// Writes the register back with the caller's record (1-1600) from `players` merged into
// the file as it is now. The record goes to its own slot while that still holds the
// caller's name; otherwise to the record another node made for the same name, else to
// the first free slot. `players` becomes what was written; returns the record number
// used. With no slot left the program stops with exit code 1 and the file stays as it was.
int SaveRegister(PlayerRegister& players, int caller);

}  // namespace zb
