// File names, descriptors and whole-file transfers for the door's working folder.
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/dos_error.hpp"

namespace zb {
namespace {

SystemFiles& HostFiles() {
  static SystemFiles files;
  return files;
}

// Borrowed, not owned: null selects the host's files, and an object put here must outlive its
// override.
Files* current_files = nullptr;

// A folder's names as one read gave them, held in one block of text (each name ended by a
// NUL) with their starts: a folder of 20,000 or 200,000 names costs a visit two
// allocations, and letting it go costs no walk over every name, so the end of a visit
// does not grow with the folder.
class FolderListing {
 public:
  void Fill(const std::vector<std::string>& names) {
    std::size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size() + 1;
    text_.reserve(bytes);
    starts_.reserve(names.size());
    for (const std::string& name : names) {
      starts_.push_back(text_.size());
      text_ += name;
      text_.push_back('\0');
    }
  }
  std::size_t Size() const { return starts_.size(); }
  std::string_view Name(std::size_t i) const {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size() - 1;
    return std::string_view(text_).substr(starts_[i], end - starts_[i]);
  }
  // The first name, in the order the read gave them, equal to `lower` but for the case of
  // ASCII letters; the names sorted by their lower-case form at the first look-up.
  std::optional<std::string> FindIgnoringCase(const std::string& lower) {
    if (!indexed_) {
      by_lower_.resize(starts_.size());
      for (std::size_t i = 0; i < by_lower_.size(); ++i) by_lower_[i] = i;
      std::stable_sort(by_lower_.begin(), by_lower_.end(),
                       [this](std::size_t a, std::size_t b) { return LowerLess(Name(a), Name(b)); });
      indexed_ = true;
    }
    const auto at = std::lower_bound(by_lower_.begin(), by_lower_.end(), lower,
                                     [this](std::size_t i, const std::string& l) { return LowerLess(Name(i), l); });
    if (at == by_lower_.end() || LowerLess(lower, Name(*at))) return std::nullopt;
    return std::string(Name(*at));
  }
  bool swept = false;  // leftovers removed: a later sweep in the visit would find none

 private:
  static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
  static bool LowerLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y));
    });
  }

  std::string text_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> by_lower_;  // indices into starts_
  bool indexed_ = false;
};

// The folders read while a OneFolderReadPerVisit lives, by the folder's name as given;
// null outside one.
std::unordered_map<std::string, FolderListing>* visit_listings = nullptr;

// The folder's names: read now (into `scratch`), or remembered from the first read of this
// visit. Empty when the folder cannot be read.
FolderListing& FolderNames(const std::string& folder, FolderListing& scratch) {
  FolderListing* listing = &scratch;
  if (visit_listings != nullptr) {
    auto [it, added] = visit_listings->try_emplace(folder);
    if (!added) return it->second;
    listing = &it->second;
  }
  listing->Fill(CurrentFiles().ListFolder(folder).value_or(std::vector<std::string>{}));
  return *listing;
}

// The first name of the folder that equals `base` but for the case of ASCII letters.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& base) {
  const std::string lower = AsciiLower(base);
  FolderListing scratch;
  FolderListing& listing = FolderNames(folder, scratch);
  if (visit_listings != nullptr) return listing.FindIgnoringCase(lower);
  // A single look-up: one pass, no index.
  for (std::size_t i = 0; i < listing.Size(); ++i) {
    const std::string_view name = listing.Name(i);
    if (name.size() == lower.size() && AsciiLower(std::string(name)) == lower) return std::string(name);
  }
  return std::nullopt;
}

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

// The path a write to `path` ends up at: symbolic links of the last component followed
// (also a link to a file that does not exist yet), the folder made canonical.
std::filesystem::path WhereWritten(std::string path) {
  namespace fs = std::filesystem;
  // readlink failing is the normal way out: the name is no link, or does not exist yet. The bound
  // ends a circle of links. A relative target counts from the link's own folder, so /a/l pointing
  // to ../b/f becomes /a/../b/f, and the canonical folder below makes that /b.
  for (int i = 0; i < kMostLinksFollowed; ++i) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0) break;
    const fs::path next(std::string(target, static_cast<std::size_t>(n)));
    path = next.is_absolute() ? next.string() : (fs::path(path).parent_path() / next).string();
  }
  // The error_code overloads report failure without throwing, and weakly_canonical accepts a
  // folder whose last parts do not exist.
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
  return folder / absolute.filename();
}

// The file a replace writes: `host_path` itself, or the file a symbolic link there points
// at (through every link of the chain). nullopt with errno set for a dangling link.
std::optional<std::string> FileToReplace(const std::string& host_path) {
  struct stat st {};
  // A missing file also returns its own name, since a replace may create it.
  if (::lstat(host_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host_path;
  // realpath allocates the result with malloc when given no buffer, hence std::free as the
  // deleter.
  const std::unique_ptr<char, decltype(&std::free)> target(::realpath(host_path.c_str(), nullptr), &std::free);
  if (!target) return std::nullopt;
  return std::string(target.get());
}

}  // namespace

int SystemFiles::Open(const std::string& path, int flags, mode_t mode) {
  return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}
int SystemFiles::CreateUnique(std::string& path_template) { return ::mkostemp(path_template.data(), O_CLOEXEC); }
ssize_t SystemFiles::Read(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }
ssize_t SystemFiles::ReadAt(int fd, void* data, std::size_t size, off_t offset) {
  return ::pread(fd, data, size, offset);
}
ssize_t SystemFiles::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int SystemFiles::Close(int fd) { return ::close(fd); }
int SystemFiles::Sync(int fd) { return ::fsync(fd); }
int SystemFiles::SetMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int SystemFiles::TruncateToEmpty(int fd) { return ::ftruncate(fd, 0); }
int SystemFiles::Rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) < 0 ? -1 : 0; }
int SystemFiles::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int SystemFiles::Remove(const std::string& path) { return ::unlink(path.c_str()); }
int SystemFiles::TryLock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
std::optional<std::vector<std::string>> SystemFiles::ListFolder(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int err = errno;
  ::closedir(d);
  if (err != 0) {
    errno = err;
    return std::nullopt;
  }
  return names;
}
void SystemFiles::PauseBeforeRetry(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

Files& CurrentFiles() { return current_files != nullptr ? *current_files : HostFiles(); }

// Keeping the previous pointer lets overrides nest, provided they end in the reverse order of
// their creation.
FilesOverride::FilesOverride(Files& files) : previous_(current_files) { current_files = &files; }
FilesOverride::~FilesOverride() { current_files = previous_; }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this check a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) CurrentFiles().Close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) {
    const int saved = errno;  // a stop on the way out reports the error that caused it
    CurrentFiles().Close(fd_);
    errno = saved;
  }
}

bool FileDescriptor::Close() {
  const int fd = fd_;
  // Cleared before the close, even if that fails: the number may soon belong to another file, and
  // the destructor must not close it again. Closing an empty holder counts as success.
  fd_ = -1;
  return fd < 0 || CurrentFiles().Close(fd) == 0;
}

FileDescriptor OpenFile(const std::string& host_path, int flags, mode_t mode) {
  return FileDescriptor(CurrentFiles().Open(host_path, flags, mode));
}

namespace {

// Calls `read_some(p, n, got)` for the next piece until `size` bytes or the end of the
// file, again after EINTR; the number read, or -1 with errno set.
template <class ReadSome>
ssize_t ReadPieces(void* data, std::size_t size, ReadSome read_some) {
  auto* p = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read_some(p + got, size - got, got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

ssize_t ReadUpTo(int fd, void* data, std::size_t size) {
  return ReadPieces(data, size, [fd](char* p, std::size_t n, std::size_t) { return CurrentFiles().Read(fd, p, n); });
}

ssize_t ReadUpToAt(int fd, void* data, std::size_t size, off_t offset) {
  return ReadPieces(data, size, [fd, offset](char* p, std::size_t n, std::size_t got) {
    return CurrentFiles().ReadAt(fd, p, n, offset + static_cast<off_t>(got));
  });
}

std::optional<std::string> ReadAll(int fd) {
  std::string data;
  char buf[16384];
  for (;;) {
    const ssize_t n = ReadUpTo(fd, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    data.append(buf, static_cast<std::size_t>(n));
    // ReadUpTo falls short only at the end of the file, so a short block is the last. A file of
    // exactly 16384 bytes takes a second round that reads 0.
    if (static_cast<std::size_t>(n) < sizeof buf) return data;
  }
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = CurrentFiles().Write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void GiveOwnerOf(int fd, const std::string& like) {
  struct stat owner {};
  if (::stat(like.c_str(), &owner) != 0 && ::stat(".", &owner) != 0) return;
  if (owner.st_uid == ::geteuid() && owner.st_gid == ::getegid()) return;
  if (::fchown(fd, owner.st_uid, owner.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), owner.st_gid);
  }
}

NewFile WriteNewFile(const std::string& host_path, std::string_view data, mode_t mode) {
  FileDescriptor file = OpenFile(host_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (!file.IsOpen()) return errno == EEXIST ? NewFile::kExists : NewFile::kNotCreated;
  bool ok = WriteAll(file.Get(), data.data(), data.size()) && CurrentFiles().Sync(file.Get()) == 0;
  int err = errno;
  if (!file.Close() && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return NewFile::kWritten;
  CurrentFiles().Remove(host_path);
  errno = err;
  return NewFile::kNotWritten;
}

std::string ResolveFileName(std::string_view cp437_name) {
  const std::string path = Utf8FromCp437(cp437_name);
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) == 0) return path;
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string lower = prefix + AsciiLower(base);
  if (lower != path && ::lstat(lower.c_str(), &st) == 0) return lower;
  if (const auto found = FindIgnoringCase(dir, base)) {
    const std::string found_path = prefix + *found;
    // A name remembered from earlier in the visit may have gone since.
    if (visit_listings == nullptr || ::lstat(found_path.c_str(), &st) == 0) return found_path;
  }
  return lower;
}

OneFolderReadPerVisit::OneFolderReadPerVisit() : outermost_(visit_listings == nullptr) {
  if (outermost_) visit_listings = new std::unordered_map<std::string, FolderListing>();
}

OneFolderReadPerVisit::~OneFolderReadPerVisit() {
  if (!outermost_) return;
  delete visit_listings;
  visit_listings = nullptr;
}

std::optional<std::string> TryReadFile(const std::string& host_path) {
  FileDescriptor file = OpenFile(host_path, O_RDONLY);
  if (!file.IsOpen()) return std::nullopt;
  return ReadAll(file.Get());
}

FileDescriptor OpenOwnFile(const std::string& host_path) {
  struct stat named {};
  if (::stat(host_path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    errno = kNotARegularFile;
    return FileDescriptor();
  }
  FileDescriptor file = OpenFile(host_path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file.IsOpen()) return file;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) return FileDescriptor();
  if (!S_ISREG(st.st_mode)) {
    file.Close();
    errno = kNotARegularFile;
  }
  return file;
}

std::optional<std::string> TryReadOwnFile(const std::string& host_path, std::size_t most, std::uint64_t* size) {
  FileDescriptor file = OpenOwnFile(host_path);
  if (!file.IsOpen()) return std::nullopt;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) return std::nullopt;
  if (size != nullptr) *size = static_cast<std::uint64_t>(st.st_size);
  std::string data(std::min<std::uint64_t>(most, static_cast<std::uint64_t>(st.st_size)), '\0');
  const ssize_t got = ReadUpTo(file.Get(), data.data(), data.size());
  if (got < 0) return std::nullopt;
  data.resize(static_cast<std::size_t>(got));
  return data;
}

void StopOpeningOwnFile(int err, std::string_view cp437_name) {
  if (err == kNotARegularFile) StopWithIoError(kIoAccessDenied, cp437_name, "open", "not a regular file");
  StopWithErrno(err, cp437_name, "open", false);
}

std::string FileErrorText(int err) { return err == kNotARegularFile ? "not a regular file" : std::strerror(err); }

std::string ReadOwnFileOrStop(std::string_view cp437_name, std::size_t most) {
  const std::string path = ResolveFileName(cp437_name);
  FileDescriptor file = OpenOwnFile(path);
  if (!file.IsOpen()) StopOpeningOwnFile(errno, cp437_name);
  std::string data(most, '\0');
  const ssize_t got = ReadUpTo(file.Get(), data.data(), data.size());
  if (got < 0) StopWithErrno(errno, cp437_name, "read", false);
  data.resize(static_cast<std::size_t>(got));
  return data;
}

std::string ReadFileOrStop(std::string_view cp437_name) {
  const std::string path = ResolveFileName(cp437_name);
  FileDescriptor file = OpenFile(path, O_RDONLY);
  if (!file.IsOpen()) StopWithErrno(errno, cp437_name, "open", false);
  auto data = ReadAll(file.Get());
  if (!data) StopWithErrno(errno, cp437_name, "read", false);
  return std::move(*data);
}

void ReplaceFileAtomically(const std::string& host_path, std::string_view data,
                           std::string_view cp437_name_for_messages) {
  const auto target = FileToReplace(host_path);
  if (!target) StopWithErrno(errno, cp437_name_for_messages, "create", true);
  Files& files = CurrentFiles();
  std::string tmp = *target + ".XXXXXX";
  FileDescriptor file(files.CreateUnique(tmp));
  if (!file.IsOpen()) StopWithErrno(errno, cp437_name_for_messages, "create", true);
  struct stat old {};
  mode_t mode = 0644;
  bool keep_owner = false;
  bool new_as_root = false;
  if (::stat(target->c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
    keep_owner = old.st_uid != ::geteuid() || old.st_gid != ::getegid();
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
    new_as_root = ::geteuid() == 0;
  }
  auto fail = [&](const char* operation) {
    const int err = errno;
    file.Close();
    files.Remove(tmp);
    StopWithErrno(err, cp437_name_for_messages, operation, true);
  };
  if (!WriteAll(file.Get(), data.data(), data.size())) fail("write");
  // The new file belongs to whom the old one did (root running a tool must not take the
  // door's files from the BBS's user). Where the system does not allow that, it belongs
  // to this process as a new file always has; the mode below is kept all the same.
  if (keep_owner && ::fchown(file.Get(), old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(file.Get(), static_cast<uid_t>(-1), old.st_gid);
  }
  // A file that root makes (zorbeln-reg import creating the register) is the folder's
  // owner's, whose door folder it is.
  if (new_as_root) {
    const std::size_t slash = target->rfind('/');
    GiveOwnerOf(file.Get(), slash == std::string::npos ? std::string(".") : target->substr(0, slash + 1));
  }
  if (files.SetMode(file.Get(), mode) != 0) fail("write");
  if (files.Sync(file.Get()) != 0) fail("write");
  if (!file.Close()) fail("write");
  if (files.Rename(tmp, *target) != 0) fail("rename");
}

void RemoveOldFiles(const std::string& folder, const std::function<bool(std::string_view)>& is_ours,
                    std::chrono::seconds age) {
  // The age is measured with the same library calls that give the file times, so a
  // process clock shifted by a preloaded library shifts both alike.
  const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(age.count());
  std::vector<std::string> old;
  FolderListing scratch;
  FolderListing& names = FolderNames(folder, scratch);
  if (names.swept) return;
  names.swept = true;
  for (std::size_t i = 0; i < names.Size(); ++i) {
    const std::string_view name = names.Name(i);
    if (!is_ours(name)) continue;
    const std::string path = folder + "/" + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < before) old.push_back(path);
  }
  for (const std::string& path : old) CurrentFiles().Remove(path);
}

// Sends opening, reading, writing, renaming and removal through the object CurrentFiles() returns,
// and builds the whole-file helpers on top of it. Name lookups, stat calls and folder walks go
// straight to the system, so an override does not change what they see. Failures travel as errno
// up to the caller, or to StopWithErrno in the functions that stop the program; cleanup on the way
// therefore has to preserve errno.
std::string AsciiLower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return s;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiLower(std::string(a)) == AsciiLower(std::string(b));
}

bool NameTheSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  // Device and inode together identify a file, so hard links and different spellings of a path
  // compare equal.
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // One of them is still to be made: the same place, the name in any letter case (the
  // door finds its files so).
  const std::filesystem::path wa = WhereWritten(a);
  const std::filesystem::path wb = WhereWritten(b);
  return wa.parent_path() == wb.parent_path() && SameNameIgnoringCase(wa.filename().string(), wb.filename().string());
}

bool EndsInUniquePart(std::string_view name, std::string_view stem) {
  constexpr std::size_t kUniqueLength = 6;
  // The exact length comes first, which also keeps the iterator below in range. With stem
  // "a.dat.", "a.dat.k3Xz9Q" passes (6 + 6 characters), while "a.dat.k3Xz9" is too short.
  if (name.size() != stem.size() + kUniqueLength || !name.starts_with(stem)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

}  // namespace zb
