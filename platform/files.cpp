// File names and whole-file transfers for the door's working folder.
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cp437.hpp"
#include "platform/dos_error.hpp"

namespace zb {
namespace {

std::string AsciiLower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return s;
}

// Lower-cases ASCII letters and the CP437 letters the game itself upper-cases, compared on
// the UTF-8 form: enough for the names a BBS and the game use.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

}  // namespace

std::string ResolveFileName(std::string_view cp437_name) {
  const std::string path = Utf8FromCp437(cp437_name);
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) == 0) return path;
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  if (DIR* d = ::opendir(dir.c_str())) {
    std::string found;
    while (const dirent* e = ::readdir(d)) {
      if (SameNameIgnoringCase(e->d_name, base)) {
        found = e->d_name;
        break;
      }
    }
    ::closedir(d);
    if (!found.empty()) return prefix + found;
  }
  return prefix + AsciiLower(base);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> TryReadFile(const std::string& host_path) {
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      errno = err;
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

std::string ReadFileOrStop(std::string_view cp437_name) {
  const std::string path = ResolveFileName(cp437_name);
  auto data = TryReadFile(path);
  if (!data) StopWithErrno(errno, cp437_name, "read", false);
  return std::move(*data);
}

void ReplaceFileAtomically(const std::string& host_path, std::string_view data,
                           std::string_view cp437_name_for_messages) {
  std::string tmp = host_path + ".XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) StopWithErrno(errno, cp437_name_for_messages, "create", true);
  struct stat old {};
  mode_t mode = 0644;
  if (::stat(host_path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    StopWithErrno(err, cp437_name_for_messages, "write", true);
  };
  if (!WriteAll(fd, data.data(), data.size())) fail(errno);
  if (::fchmod(fd, mode) != 0) fail(errno);
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    StopWithErrno(err, cp437_name_for_messages, "write", true);
  }
  if (::rename(tmp.c_str(), host_path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    StopWithErrno(err, cp437_name_for_messages, "rename", true);
  }
}

}  // namespace zb
