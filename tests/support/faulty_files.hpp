// A stand-in for the host's files that passes every operation through to them, but can
// refuse opens and creates with an error, run out of room after a number of written
// bytes, and find the register lock held by another process; it also lets a test act
// right after a file is created or a lock tried.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace zb::test {

class FaultyFiles final : public SystemFiles {
 public:
  // Opens of paths containing `path_part` whose flags contain all of `flags` (0: any
  // open) fail with `error`.
  struct OpenFault {
    std::string path_part;
    int flags = 0;
    int error = EACCES;
  };
  std::vector<OpenFault> open_faults;
  // Creates of unique files whose template contains `path_part` fail with `error`.
  std::optional<OpenFault> create_fault;
  // Bytes every write together may still put on the disk; then writes fail with ENOSPC.
  std::optional<std::size_t> room;
  // Removes of paths containing this fail with EACCES, as in a folder another user owns.
  std::optional<std::string> remove_fault;
  // Every TryLock finds the lock held.
  bool lock_held = false;
  // Every TryLock fails with this error, as on a file system without working locks.
  std::optional<int> lock_error;

  std::vector<std::string> created;     // every unique file made, as named
  std::chrono::milliseconds paused{0};  // the sum of the pauses before lock retries
  int folder_reads = 0;
  std::size_t bytes_read = 0;  // by Read and ReadAt together
  std::function<void(const std::string&)> after_create;
  std::function<void()> on_lock;

  int Open(const std::string& path, int flags, mode_t mode) override {
    for (const OpenFault& f : open_faults) {
      if (path.find(f.path_part) != std::string::npos && (flags & f.flags) == f.flags) {
        errno = f.error;
        return -1;
      }
    }
    return SystemFiles::Open(path, flags, mode);
  }
  int CreateUnique(std::string& path_template) override {
    if (create_fault && path_template.find(create_fault->path_part) != std::string::npos) {
      created.push_back(path_template);
      errno = create_fault->error;
      return -1;
    }
    const int fd = SystemFiles::CreateUnique(path_template);
    if (fd >= 0) {
      created.push_back(path_template);
      if (after_create) after_create(path_template);
    }
    return fd;
  }
  ssize_t Read(int fd, void* data, std::size_t size) override {
    const ssize_t n = SystemFiles::Read(fd, data, size);
    if (n > 0) bytes_read += static_cast<std::size_t>(n);
    return n;
  }
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    const ssize_t n = SystemFiles::ReadAt(fd, data, size, offset);
    if (n > 0) bytes_read += static_cast<std::size_t>(n);
    return n;
  }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    if (room) {
      if (*room == 0) {
        errno = ENOSPC;
        return -1;
      }
      size = std::min(size, *room);
      *room -= size;
    }
    return SystemFiles::Write(fd, data, size);
  }
  int TryLock(int fd) override {
    if (on_lock) on_lock();
    if (lock_held || lock_error) {
      errno = lock_error.value_or(EWOULDBLOCK);
      return -1;
    }
    return SystemFiles::TryLock(fd);
  }
  void PauseBeforeRetry(std::chrono::milliseconds pause) override { paused += pause; }
  int Remove(const std::string& path) override {
    if (remove_fault && path.find(*remove_fault) != std::string::npos) {
      errno = EACCES;
      return -1;
    }
    return SystemFiles::Remove(path);
  }
  std::optional<std::vector<std::string>> ListFolder(const std::string& folder) override {
    ++folder_reads;
    return SystemFiles::ListFolder(folder);
  }
};

}  // namespace zb::test
