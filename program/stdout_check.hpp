// Whether what a program wrote on stdout got out: a listing or an export into a full disk
// or a closed pipe must not end with exit status 0 as if all was written.
#pragma once

#include <string_view>

namespace zb {

// Flushes stdout. When that or an earlier write to it failed, writes one line
// "PROGRAM: cannot write the output: CAUSE" on stderr and returns `code`, made 1 when it
// was 0; otherwise returns `code` as it is.
int CheckStdoutWritten(int code, std::string_view program);

}  // namespace zb
