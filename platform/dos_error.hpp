// I/O error numbers in the classic DOS run-time numbering, and the stop on a failed file
// operation (exit code = the error number, one clear line for the sysop).
#pragma once

#include <string_view>

namespace zb {

inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoLockViolation = 33;  // DOS: a lock held by another process
inline constexpr int kIoReadShort = 100;
inline constexpr int kIoWriteFailed = 101;
inline constexpr int kIoFileNotOpen = 103;
inline constexpr int kIoInvalidNumber = 106;

// Maps an errno value to the DOS I/O error number; `writing` picks 101 for errors that
// only make sense as a failed write (ENOSPC, EFBIG, EIO on write).
int DosErrorFromErrno(int err, bool writing);

// Stops the program with `code` as exit code and the line
// "<file>: cannot <operation>: <cause>" for the sysop.
[[noreturn]] void StopWithIoError(int code, std::string_view file, std::string_view operation, std::string_view cause);

// True when the folder part of a file name (CP437) names no folder; a name without a
// folder lives in the current one, which is there.
bool FolderMissing(std::string_view cp437_file);

// The same, with the code and cause taken from errno; a missing file whose folder is
// missing too is "path not found" (3), as DOS says it.
[[noreturn]] void StopWithErrno(int err, std::string_view file, std::string_view operation, bool writing);

}  // namespace zb
