// The player register file: exists, load, create and the merging save, under a lock.
#include "register/register_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_error.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"

namespace zb {
namespace {

std::string& RegisterFileOverride() {
  static std::string name;
  return name;
}

std::string RegisterPath() {
  const std::string& name = RegisterFileOverride();
  return name.empty() ? ResolveFileName(kRegisterFileName) : name;
}

std::function<void(const std::string&)> lock_wait_notice;

std::function<bool(std::string_view)>& OtherLeftovers() {
  static std::function<bool(std::string_view)> is_leftover;
  return is_leftover;
}

// The door's own temporary files in the current folder: copies of the register a save
// was writing, and whatever else SetOtherLeftoverNames names.
bool IsOwnTemporary(std::string_view name, const std::string& register_name) {
  if (EndsInUniquePart(name, register_name + ".")) return true;
  const auto& other = OtherLeftovers();
  return other && other(name);
}

// Holds an exclusive flock on the lock file beside the register while it lives. The lock
// file is never removed: removing it would let two nodes lock different files. It is
// made readable and writable for the owner and the group only, so that no other user
// can hold it; a mode the sysop gives it later stays.
class RegisterLock {
 public:
  RegisterLock() {
    const std::string path = ResolveFileName(kRegisterLockName);
    struct stat seen {};
    const bool existed = ::lstat(path.c_str(), &seen) == 0;
    file_ = OpenFile(path, O_RDWR | O_CREAT, 0660);
    if (!file_.IsOpen()) StopWithErrno(errno, kRegisterLockName, "open", true);
    // A lock made now belongs to whom the register (else its folder) belongs.
    if (!existed) GiveOwnerOf(file_.Get(), RegisterPath());
    const int tries = static_cast<int>(kRegisterLockWait / kLockRetry);
    for (int tried = 0;; ++tried) {
      if (CurrentFiles().TryLock(file_.Get()) == 0) break;
      const int err = errno;
      if (err != EWOULDBLOCK && err != EINTR) StopWithErrno(err, kRegisterLockName, "lock", true);
      // A SIGTERM while another process holds the lock must still end the visit.
      StopIfTerminated();
      if (tried == 0 && lock_wait_notice) {
        lock_wait_notice(SysopLine(std::string(kRegisterLockName) + " is locked by another process; waiting up to " +
                                   std::to_string(kRegisterLockWait.count() / 1000) + " seconds"));
      }
      if (tried >= tries) {
        StopWithIoError(kIoLockViolation, kRegisterLockName, "lock",
                        "another process has held it for " + std::to_string(kRegisterLockWait.count() / 1000) +
                            " seconds; the register was not written");
      }
      CurrentFiles().PauseBeforeRetry(kLockRetry);
    }
    const std::string register_name = RegisterPath();
    RemoveOldFiles(
        ".", [&](std::string_view name) { return IsOwnTemporary(name, register_name); }, kTemporaryFileAge);
  }
  RegisterLock(const RegisterLock&) = delete;
  RegisterLock& operator=(const RegisterLock&) = delete;

 private:
  static constexpr std::chrono::milliseconds kLockRetry{50};
  FileDescriptor file_;  // closing it drops the lock
};

// Reads the first 64000 bytes of the open file and closes it.
void ReadRegisterBytes(FileDescriptor file, PlayerRegister& players) {
  auto& bytes = players.Raw();
  const ssize_t got = ReadUpTo(file.Get(), bytes.data(), bytes.size());
  if (got < 0) StopWithErrno(errno, kRegisterFileName, "read", false);
  if (static_cast<std::size_t>(got) < bytes.size()) {
    StopWithIoError(kIoReadShort, kRegisterFileName, "read",
                    "the file holds " + std::to_string(got) + " of its 64000 bytes");
  }
}

void WriteRegisterFile(const std::string& path, const PlayerRegister& players) {
  ReplaceFileAtomically(path, players.FileBytes(), kRegisterFileName);
}

// Opens the existing register for writing and closes it again: a register that exists
// but may not be written must stop the program, and the rename would get round that.
// False when there is no register file.
bool CheckWritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) StopOpeningOwnFile(kNotARegularFile, kRegisterFileName);
  if (OpenFile(path, O_WRONLY | O_NONBLOCK | O_NOCTTY).IsOpen()) return true;
  if (errno == ENOENT) return false;
  StopWithErrno(errno, kRegisterFileName, "open", true);
}

// Adds this visit's changes of the caller's record to the record `target` of `now`,
// which another node may have changed while this visit ran.
void MergeCallerRecord(const PlayerRegister& mine, int caller, const CallerBaseline& base, PlayerRegister& now,
                       int target) {
  const std::int64_t points = static_cast<std::int64_t>(mine.Score(caller)) - base.score;
  std::int64_t score = static_cast<std::int64_t>(now.Score(target)) + points;
  score = std::clamp<std::int64_t>(score, 0, std::numeric_limits<std::int32_t>::max());
  now.SetScore(target, static_cast<std::int32_t>(score));

  const int used = base.games > mine.GamesLeft(caller) ? base.games - mine.GamesLeft(caller) : 0;
  if (now.DayStamp(target) == mine.DayStamp(caller)) {
    // The same day's games: one allowance, whichever node gave it, less what each used.
    now.SetGamesLeft(target, static_cast<std::uint8_t>(std::max(0, now.GamesLeft(target) - used)));
  } else if (base.granted) {
    // This visit's allowance is for a later day than the file's record.
    now.SetDayStamp(target, mine.DayStamp(caller));
    now.SetGamesLeft(target, mine.GamesLeft(caller));
  }
  // Otherwise another node has given a newer day's allowance meanwhile, and it stands.
}

}  // namespace

std::string RegisterFilePath() { return RegisterPath(); }

void UseRegisterFile(std::string host_name) { RegisterFileOverride() = std::move(host_name); }

void SetOtherLeftoverNames(std::function<bool(std::string_view)> is_leftover) {
  OtherLeftovers() = std::move(is_leftover);
}

void SetRegisterLockWaitNotice(std::function<void(const std::string&)> notice) { lock_wait_notice = std::move(notice); }

bool RegisterExists() { return OpenFile(RegisterPath(), O_RDWR | O_NONBLOCK | O_NOCTTY).IsOpen(); }

void LoadRegister(PlayerRegister& players) {
  FileDescriptor file = OpenOwnFile(RegisterPath());
  if (!file.IsOpen()) StopOpeningOwnFile(errno, kRegisterFileName);
  ReadRegisterBytes(std::move(file), players);
}

void CreateRegister(PlayerRegister& players) {
  RegisterLock lock;
  const std::string path = RegisterPath();
  if (CheckWritable(path)) {
    // Another node created it while this one waited for the lock.
    LoadRegister(players);
    return;
  }
  players.Clear();
  WriteRegisterFile(path, players);
}

namespace {

std::optional<int> PutCallerInto(const PlayerRegister& mine, int caller, const std::optional<CallerBaseline>& baseline,
                                 PlayerRegister& now) {
  const std::string name = mine.Name(caller);
  int target = caller;
  bool in_file = true;  // `now` already holds a record of this caller at `target`
  if (now.Name(caller) != name || now.DayStamp(caller) <= 0) {
    if (const auto same = now.FindByName(name)) {
      target = *same;
    } else if (const auto free = now.FindFreeSlot()) {
      target = *free;
      in_file = false;
    } else {
      return std::nullopt;
    }
  }
  if (in_file && baseline) {
    MergeCallerRecord(mine, caller, *baseline, now, target);
  } else {
    now.SetName(target, name);
    now.SetDayStamp(target, mine.DayStamp(caller));
    now.SetScore(target, mine.Score(caller));
    now.SetGamesLeft(target, mine.GamesLeft(caller));
  }
  return target;
}

}  // namespace

int SaveCallerRecord(PlayerRegister& players, int caller, const std::optional<CallerBaseline>& baseline,
                     const std::function<void(PlayerRegister&, int)>& change) {
  RegisterLock lock;
  const std::string path = RegisterPath();
  if (!CheckWritable(path)) {
    // The file went away during the visit: this visit's copy is the best there is.
    if (change) change(players, caller);
    WriteRegisterFile(path, players);
    return caller;
  }
  auto now = std::make_unique<PlayerRegister>();
  LoadRegister(*now);
  const auto target = PutCallerInto(players, caller, baseline, *now);
  if (!target) {
    StopProgram(kExitRegisterFullOrBadList,
                SysopLine("the player register filled up during the visit; the caller's record was not saved."));
  }
  if (change) change(*now, *target);
  WriteRegisterFile(path, *now);
  players = *now;
  return *target;
}

int SaveRegister(PlayerRegister& players, int caller, const std::optional<CallerBaseline>& baseline) {
  return SaveCallerRecord(players, caller, baseline, {});
}

void SavedRegisterView(const PlayerRegister& fallback, PlayerRegister& view) {
  const auto data = TryReadOwnFile(RegisterPath(), kRegisterSize);
  if (!data || !view.Load(*data)) view = fallback;
}

bool ChangeRegister(const std::function<bool(PlayerRegister&)>& change) {
  return ChangeRegister(RegisterChange{change, false, {}});
}

bool ChangeRegister(const RegisterChange& request) {
  RegisterLock lock;
  auto now = std::make_unique<PlayerRegister>();
  if (request.start_empty_when_missing && !CheckWritable(RegisterPath())) {
    now->Clear();
  } else {
    LoadRegister(*now);
  }
  if (!request.change(*now)) return false;
  CheckWritable(RegisterPath());
  WriteRegisterFile(RegisterPath(), *now);
  if (request.after_save) request.after_save(*now);
  return true;
}

}  // namespace zb
