// The door's files on Linux: names looked up as the old platform did (case-insensitively,
// in the current folder or the path given), owned descriptors, whole and partial reads,
// whole writes, and an atomic replace.
//
// Every system call on a file goes through one `Files` object: the host's (SystemFiles)
// unless a test has put another in place (FilesOverride), so that a test can make an open
// fail with EACCES or a write run out of room without root, a small disk or limits.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

// The file operations the door uses, one system call each: the result and errno are the
// system call's (-1 and errno set on failure).
class Files {
 public:
  virtual ~Files() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  // Creates a new file from `path_template` ending in "XXXXXX" (filled in), open for
  // reading and writing, mode 0600.
  virtual int CreateUnique(std::string& path_template) = 0;
  virtual ssize_t Read(int fd, void* data, std::size_t size) = 0;
  // Reads at `offset` without moving the file position (pread).
  virtual ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) = 0;
  virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
  virtual int Close(int fd) = 0;
  virtual int Sync(int fd) = 0;
  virtual int SetMode(int fd, mode_t mode) = 0;
  virtual int TruncateToEmpty(int fd) = 0;
  virtual int Rewind(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // An exclusive lock on the open file without waiting: EWOULDBLOCK while another holds it.
  virtual int TryLock(int fd) = 0;
  // The names in `folder` ("." and ".." left out), or nullopt with errno set.
  virtual std::optional<std::vector<std::string>> ListFolder(const std::string& folder) = 0;
  // The pause between two tries of a busy lock.
  virtual void PauseBeforeRetry(std::chrono::milliseconds pause) = 0;
};

// The host's file system.
class SystemFiles : public Files {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override;
  int CreateUnique(std::string& path_template) override;
  ssize_t Read(int fd, void* data, std::size_t size) override;
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override;
  ssize_t Write(int fd, const void* data, std::size_t size) override;
  int Close(int fd) override;
  int Sync(int fd) override;
  int SetMode(int fd, mode_t mode) override;
  int TruncateToEmpty(int fd) override;
  int Rewind(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int TryLock(int fd) override;
  std::optional<std::vector<std::string>> ListFolder(const std::string& folder) override;
  void PauseBeforeRetry(std::chrono::milliseconds pause) override;
};

// The Files every function below uses.
Files& CurrentFiles();

// Puts `files` in place of the host's for as long as it lives (tests).
class FilesOverride {
 public:
  explicit FilesOverride(Files& files);
  ~FilesOverride();
  FilesOverride(const FilesOverride&) = delete;
  FilesOverride& operator=(const FilesOverride&) = delete;

 private:
  Files* previous_;
};

// An open descriptor, closed when the holder goes (a stop included).
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Closes now; false with errno set when the close reports an error.
  bool Close();

 private:
  int fd_ = -1;
};

// Opens `host_path`; a descriptor that is not open (errno set) on failure.
FileDescriptor OpenFile(const std::string& host_path, int flags, mode_t mode = 0);

// Reads until `size` bytes or the end of the file, coping with short reads and EINTR;
// the number read, or -1 with errno set.
ssize_t ReadUpTo(int fd, void* data, std::size_t size);

// The same from `offset` on, without moving the file position.
ssize_t ReadUpToAt(int fd, void* data, std::size_t size, off_t offset);

// The rest of the open file, or nullopt with errno set.
std::optional<std::string> ReadAll(int fd);

// Writes all of data to fd, coping with short writes and EINTR; false with errno set.
bool WriteAll(int fd, const void* data, std::size_t size);

// The host path of a file named in CP437 (non-ASCII bytes become their UTF-8 glyphs).
// The exact spelling is used when it exists; otherwise the spelling with its last
// component in lower case (the name the door gives the files it creates) when that
// exists; otherwise the first case-insensitive match in the same folder; otherwise the
// lower-case spelling. Only that third step reads the folder.
std::string ResolveFileName(std::string_view cp437_name);

// While one lives, each folder is read at most once: the names read first are used by
// every later case-insensitive look-up in that folder, and its leftovers are swept once. The visit holds
// one, so a busy folder costs one read per visit whatever the number of look-ups. A name
// the listing gives is checked to exist before it is used; a file made meanwhile under
// another spelling than the door's own is not seen until the next visit.
class OneFolderReadPerVisit {
 public:
  OneFolderReadPerVisit();
  ~OneFolderReadPerVisit();
  OneFolderReadPerVisit(const OneFolderReadPerVisit&) = delete;
  OneFolderReadPerVisit& operator=(const OneFolderReadPerVisit&) = delete;

 private:
  bool outermost_;  // an inner one changes nothing
};

// The whole file, or nullopt with errno set.
std::optional<std::string> TryReadFile(const std::string& host_path);

// The errno of an own file (below) that is no regular file.
inline constexpr int kNotARegularFile = EINVAL;

// Opens one of the program's own files (settings, register, word list) for reading. Only
// a regular file is opened: a name that leads to anything else (a device, a FIFO, a
// folder) is refused before the open and, were one swapped in meanwhile, once open, with
// errno kNotARegularFile; the open never blocks. A descriptor that is not open on failure.
FileDescriptor OpenOwnFile(const std::string& host_path);

// The first `most` bytes of an own file (all of a shorter one), or nullopt with errno set.
// `size`, when given, gets the file's whole size.
std::optional<std::string> TryReadOwnFile(const std::string& host_path, std::size_t most,
                                          std::uint64_t* size = nullptr);

// Stops the program for an own file that could not be opened: one that is no regular
// file with access denied (5), any other failure with its I/O error.
[[noreturn]] void StopOpeningOwnFile(int err, std::string_view cp437_name);

// strerror, but "not a regular file" for kNotARegularFile.
std::string FileErrorText(int err);

// The whole file; a failure stops the program with its I/O error ("open"/"read").
std::string ReadFileOrStop(std::string_view cp437_name);

// The first `most` bytes of an own file; a failure stops the program as
// StopOpeningOwnFile does, or with its read error.
std::string ReadOwnFileOrStop(std::string_view cp437_name, std::size_t most);

// Writes `data` to a temporary file ("<name>.XXXXXX") beside the file, fsyncs it and
// renames it over the file, keeping the old file's permission bits and, where the system
// allows it (root, or a group this process is in), its owner and group; a file root makes
// anew gets the owner and group of its folder. When `host_path` is
// a symbolic link, the file it points at is replaced (the temporary file beside it) and
// the link stays; a dangling link stops with its error. On failure the old file is left as it was, the
// temporary file removed, and the program stopped with its I/O error.
void ReplaceFileAtomically(const std::string& host_path, std::string_view data,
                           std::string_view cp437_name_for_messages);

// Gives the file open as `fd`, just made by this process, the owner and group of the file
// `like` (else of the current folder), as far as the system allows: root may give both, a
// member of that group the group. Root running a tool must not leave a file behind that
// the BBS's user, whose door folder it is, cannot open.
void GiveOwnerOf(int fd, const std::string& like);

// What became of a new file that WriteNewFile was to write.
enum class NewFile {
  kWritten,
  kExists,      // a file of that name is there already: it is left as it is
  kNotCreated,  // errno says why
  kNotWritten,  // the write, sync or close failed (errno says why); the file is removed again
};

// Writes `data` into a new file `host_path` with `mode` and syncs it: never over a file
// that is there, and never leaving a file cut short behind.
NewFile WriteNewFile(const std::string& host_path, std::string_view data, mode_t mode);

// Removes the regular files (never links or folders) of `folder` that `is_ours` accepts
// by name and that were last changed more than `age` ago. Entries that cannot be looked
// at or removed are left alone. Within a OneFolderReadPerVisit, once per folder.
void RemoveOldFiles(const std::string& folder, const std::function<bool(std::string_view)>& is_ours,
                    std::chrono::seconds age);

// `s` with its ASCII letters in lower case, as names are compared below.
std::string AsciiLower(std::string s);

// Equal but for the case of ASCII letters, compared on the UTF-8 form: the door finds its
// files so, and enough for the names a BBS and the game use.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// True when host paths `a` and `b` name the same file: the same file where both exist,
// else the same place a write would reach (symbolic links followed, the folder made
// canonical) with the name in any letter case.
bool NameTheSameFile(const std::string& a, const std::string& b);

// True when `name` ends in the six characters a unique temporary name gets.
bool EndsInUniquePart(std::string_view name, std::string_view stem);

}  // namespace zb
