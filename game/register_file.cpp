// The player register file: exists, load, create and the merging save, under a lock.
#include "game/register_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_error.hpp"
#include "platform/files.hpp"
#include "platform/program_exit.hpp"
#include "platform/signals.hpp"

namespace zb {
namespace {

std::string RegisterPath() { return ResolveFileName(kRegisterFileName); }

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

}  // namespace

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

int SaveRegister(PlayerRegister& players, int caller) {
  RegisterLock lock;
  const std::string path = RegisterPath();
  auto now = std::make_unique<PlayerRegister>();
  if (CheckWritable(path)) {
    LoadRegister(*now);
  } else {
    // The file went away during the visit: this visit's copy is the best there is.
    *now = players;
  }

  const std::string name = players.Name(caller);
  int target = caller;
  if (now->Name(caller) != name || now->DayStamp(caller) <= 0) {
    if (const auto same = now->FindByName(name)) {
      target = *same;
    } else if (const auto free = now->FindFreeSlot()) {
      target = *free;
    } else {
      StopProgram(kExitRegisterFullOrBadList,
                  "Zorbelin: the player register filled up during the visit; the caller's record was not saved.");
    }
  }
  now->SetName(target, name);
  now->SetDayStamp(target, players.DayStamp(caller));
  now->SetScore(target, players.Score(caller));
  now->SetGamesLeft(target, players.GamesLeft(caller));
  WriteRegisterFile(path, *now);
  players = *now;
  return target;
}

}  // namespace zb
