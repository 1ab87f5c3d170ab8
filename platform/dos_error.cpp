// Failed file operations: errno to DOS I/O error numbers, and the stop that reports them.
#include "platform/dos_error.hpp"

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
  std::string line = "Zorbelin: ";
  line += Utf8FromCp437(file);
  line += ": cannot ";
  line += operation;
  line += ": ";
  line += cause;
  line += " (I/O error " + std::to_string(code) + ")";
  StopProgram(code, line);
}

void StopWithErrno(int err, std::string_view file, std::string_view operation, bool writing) {
  StopWithIoError(DosErrorFromErrno(err, writing), file, operation, std::strerror(err));
}

}  // namespace zb
