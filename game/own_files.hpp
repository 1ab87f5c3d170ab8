// The files the door keeps in its folder (the settings, the word list and its table, the
// register, its lock and the visit log), and the guard that keeps a bulletin from being written over one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/settings.hpp"

namespace zb {

// What the sysop knows the door's own file by ("the player register ZORBELN.USR") when the
// CP437 file name `cp437_name` resolves to it: found in any letter case, through symbolic
// links, by another path or as a hard link of it, also while the file does not exist yet.
// Nullopt for every other file and for the empty name. The visit log is zorbeln.log, or
// the path the environment variable ZORBELIN_LOG holds.
std::optional<std::string> OwnFileNamedBy(std::string_view cp437_name);

// Stops the program with one sysop line when settings line 4 or 6 names one of the
// door's own files: writing that bulletin would replace the file.
void StopIfABulletinIsAnOwnFile(const Settings& settings);

// Makes the register's lock sweep remove the game's own old temporary files (expanded
// word lists a killed run left) beside its own register copies.
void SweepOwnTemporariesWithTheRegister();

}  // namespace zb
