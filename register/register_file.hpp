// The player register on disk: the file zorbeln.usr in the current folder (64000 bytes,
// the layout of register/player_register.hpp), looked up case-insensitively.
//
// Several nodes of one BBS may run the game at once in the same folder, so a write never
// truncates the register in place: the new bytes go to a new file beside it, are synced
// and renamed over it (the old file keeps its permissions and survives a full disk).
// Creating and saving happen under an exclusive flock on zorbeln.lck beside it, and a
// save re-reads the register as it is then and puts into it only the caller's record,
// so what another node saved meanwhile stays. Reads need no lock: a rename is atomic.
//
// A lock another process holds is waited for at most kRegisterLockWait; then the
// program stops with I/O error 33 (lock violation) and the register stays as it was.
// Under the lock, the program's own temporary files (register copies, and what
// SetOtherLeftoverNames adds: the game's word files) that
// a killed run left behind are removed once they are older than kTemporaryFileAge.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "register/player_register.hpp"

namespace zb {

inline constexpr const char* kRegisterFileName = "ZORBELN.USR";
inline constexpr const char* kRegisterLockName = "ZORBELN.LCK";
inline constexpr std::chrono::milliseconds kRegisterLockWait{5000};
inline constexpr std::chrono::seconds kTemporaryFileAge{3600};

// Names (in the current folder) of other temporary files of the program that the sweep
// under the lock removes too once they are old; register copies are always swept.
void SetOtherLeftoverNames(std::function<bool(std::string_view)> is_leftover);

// Called once when a create or save finds the lock held and begins to wait, with a line
// for the sysop's side.
void SetRegisterLockWaitNotice(std::function<void(const std::string&)> notice);

// Makes the functions below use the file `host_name` in the current folder instead of
// zorbeln.usr (the lock stays zorbeln.lck in the current folder); empty goes back.
void UseRegisterFile(std::string host_name);

// The host path of the register file the functions below use.
std::string RegisterFilePath();

// True when the register file can be opened for reading and writing.
bool RegisterExists();

// The first 64000 bytes of the file; a shorter file stops with I/O error 100.
void LoadRegister(PlayerRegister& players);

// Fills `players` with the empty record in every slot and writes the new file, unless
// another node created the register meanwhile: then that register is loaded instead.
// A file that exists but cannot be opened for writing stops with its I/O error.
void CreateRegister(PlayerRegister& players);

// The caller's record as this visit found it, so that a save can add the visit's own
// changes to what another node saved for the same caller meanwhile.
struct CallerBaseline {
  std::int32_t score = 0;  // the score as loaded
  std::uint8_t games = 0;  // the games left once today's allowance was settled
  bool granted = false;    // this visit gave today's allowance
};

// Writes the register back with the caller's record (1-1600) from `players` merged into
// the file as it is now. The record goes to its own slot while that still holds the
// caller's name; otherwise to the record another node made for the same name, else to
// the first free slot. `players` becomes what was written; returns the record number
// used. With no slot left the program stops with exit code 1 and the file stays as it was.
//
// With a baseline, a record of the caller already in the file keeps what other nodes did
// to it: the visit's points are added to its score and the games it used are taken from
// its games left (when both stand on the same day; a newer allowance replaces an older
// one). Without one, the caller's record is written as it is.
int SaveRegister(PlayerRegister& players, int caller, const std::optional<CallerBaseline>& baseline = {});

// As SaveRegister, and under the same lock `change` may change the caller's record once
// it is merged (it gets the register about to be written and the record's number), so
// that a change rests on the register as it stands then and not on the visit's copy.
int SaveCallerRecord(PlayerRegister& players, int caller, const std::optional<CallerBaseline>& baseline,
                     const std::function<void(PlayerRegister&, int)>& change);

// The register as the file holds it now, with what other nodes saved since this visit
// loaded it, for the best-players list: only what is saved, never the visit's unsaved
// changes. Reads without the lock: a save replaces the file in one rename. Falls back to
// `fallback` (the visit's copy) when the file cannot be read.
void SavedRegisterView(const PlayerRegister& fallback, PlayerRegister& view);

// Under the lock, loads the register as the file holds it now, lets `change` change it and,
// when it returns true, writes the result as a save does (new file, fsync, rename over
// the old one). Returns what `change` returned. A missing register stops with its I/O error.
bool ChangeRegister(const std::function<bool(PlayerRegister&)>& change);

// The same with two more things done under the same lock: a missing register may start as
// the empty register (the file is then created), and `after_save` sees what was written
// before the lock is let go (for files that must stay in step with the register).
struct RegisterChange {
  std::function<bool(PlayerRegister&)> change;
  bool start_empty_when_missing = false;
  std::function<void(const PlayerRegister&)> after_save;
};
bool ChangeRegister(const RegisterChange& request);

}  // namespace zb
