// Failed file operations: errno to DOS I/O error numbers, and the stop that reports them.
#include "platform/dos_error.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"

namespace zb {

int DosErrorFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kIoPathNotFound;
    case EMFILE:
    case ENFILE:
      return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return kIoAccessDenied;
    case EBADF:
      return kIoFileNotOpen;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kIoWriteFailed;
    default:
      return writing ? kIoWriteFailed : kIoReadShort;
  }
}

void StopWithIoError(int code, std::string_view file, std::string_view operation, std::string_view cause) {
  std::string line = SysopLine(Utf8FromCp437(file));
  line += ": cannot ";
  line += operation;
  line += ": ";
  line += cause;
  line += " (I/O error " + std::to_string(code) + ")";
  StopProgram(code, line);
}

bool FolderMissing(std::string_view cp437_file) {
  const std::string path = Utf8FromCp437(cp437_file);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;  // the current folder or the root
  struct stat st {};
  return ::stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

void StopWithErrno(int err, std::string_view file, std::string_view operation, bool writing) {
  // DOS tells a missing folder (path not found) from a missing file in an existing one.
  const int code = err == ENOENT && FolderMissing(file) ? kIoPathNotFound : DosErrorFromErrno(err, writing);
  StopWithIoError(code, file, operation, std::strerror(err));
}

}  // namespace zb
