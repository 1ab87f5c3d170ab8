// The last look at stdout before a program exits.
#include "program/stdout_check.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zb {

int CheckStdoutWritten(int code, std::string_view program) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  if (flushed && std::ferror(stdout) == 0) return code;
  std::fprintf(stderr, "%.*s: cannot write the output: %s\n", static_cast<int>(program.size()), program.data(),
               err != 0 ? std::strerror(err) : "a write failed");
  return code == 0 ? 1 : code;
}

}  // namespace zb
