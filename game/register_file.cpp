// The player register file: exists, load, create and the merging save, under a lock.
#include "game/register_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Holds an exclusive flock on the lock file beside the register while it lives. The lock
// file is never removed: removing it would let two nodes lock different files.
class RegisterLock {
 public:
  RegisterLock() {
    const std::string path = ResolveFileName(kRegisterLockName);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) StopWithErrno(errno, kRegisterLockName, "open", true);
    while (::flock(fd_, LOCK_EX) != 0) {
      const int err = errno;
      if (err == EINTR) {
        // A SIGTERM while another node holds the lock must still end the visit.
        try {
          StopIfTerminated();
        } catch (...) {
          ::close(fd_);
          throw;
        }
        continue;
      }
      ::close(fd_);
      StopWithErrno(err, kRegisterLockName, "lock", true);
    }
  }
  ~RegisterLock() { ::close(fd_); }  // closing drops the lock
  RegisterLock(const RegisterLock&) = delete;
  RegisterLock& operator=(const RegisterLock&) = delete;

 private:
  int fd_ = -1;
};

// Reads the first 64000 bytes of the open file `fd` and closes it.
void ReadRegisterBytes(int fd, PlayerRegister& players) {
  auto& bytes = players.Raw();
  std::size_t total = 0;
  while (total < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + total, bytes.size() - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      StopWithErrno(err, kRegisterFileName, "read", false);
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (total < bytes.size()) {
    StopWithIoError(kIoReadShort, kRegisterFileName, "read",
                    "the file holds " + std::to_string(total) + " of its 64000 bytes");
  }
}

void WriteRegisterFile(const std::string& path, const PlayerRegister& players) {
  const auto& bytes = players.Raw();
  ReplaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        kRegisterFileName);
}

// Opens the existing register for writing and closes it again: a register that exists
// but may not be written must stop the program, and the rename would get round that.
// False when there is no register file.
bool CheckWritable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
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

void UseRegisterFile(std::string host_name) { RegisterFileOverride() = std::move(host_name); }

bool RegisterExists() {
  const int fd = ::open(RegisterPath().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void LoadRegister(PlayerRegister& players) {
  const int fd = ::open(RegisterPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) StopWithErrno(errno, kRegisterFileName, "open", false);
  ReadRegisterBytes(fd, players);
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

int SaveRegister(PlayerRegister& players, int caller, const std::optional<CallerBaseline>& baseline) {
  RegisterLock lock;
  const std::string path = RegisterPath();
  if (!CheckWritable(path)) {
    // The file went away during the visit: this visit's copy is the best there is.
    WriteRegisterFile(path, players);
    return caller;
  }
  auto now = std::make_unique<PlayerRegister>();
  LoadRegister(*now);
  const auto target = PutCallerInto(players, caller, baseline, *now);
  if (!target) {
    StopProgram(kExitRegisterFullOrBadList,
                "Zorbelin: the player register filled up during the visit; the caller's record was not saved.");
  }
  WriteRegisterFile(path, *now);
  players = *now;
  return *target;
}

int CurrentRegisterView(const PlayerRegister& players, int caller, const std::optional<CallerBaseline>& baseline,
                        PlayerRegister& view) {
  const auto data = TryReadFile(RegisterPath());
  if (data && data->size() >= static_cast<std::size_t>(kRegisterSize)) {
    std::copy_n(reinterpret_cast<const std::uint8_t*>(data->data()), kRegisterSize, view.Raw().begin());
    if (const auto target = PutCallerInto(players, caller, baseline, view)) return *target;
  }
  view = players;
  return caller;
}

bool ChangeRegister(const std::function<bool(PlayerRegister&)>& change) {
  RegisterLock lock;
  auto now = std::make_unique<PlayerRegister>();
  LoadRegister(*now);
  if (!change(*now)) return false;
  CheckWritable(RegisterPath());
  WriteRegisterFile(RegisterPath(), *now);
  return true;
}

}  // namespace zb
