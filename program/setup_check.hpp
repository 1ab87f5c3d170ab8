// `zorbelin --check`: looks at the door folder (the current folder) the way a visit will
// use it and says what is wrong, one line each, without writing anything.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zb {

struct SetupCheckReport {
  // "ok: ...", "note: ...", "warning: ..." (a visit runs all the same) and
  // "problem: ..." (a visit would stop), in the order the checks ran.
  std::vector<std::string> lines;
  int problems = 0;
};

// `args` are the words after --check: optionally the drop file as the BBS hands it over
// (/D2 FILE for DOOR.SYS or DOOR32.SYS, /D3 FILE for DORINFOx.DEF). `sequence` and `log`
// are the values of ZORBELIN_SEQUENCE and ZORBELIN_LOG, or null when they are not set.
SetupCheckReport CheckSetup(const std::vector<std::string>& args, const char* sequence, const char* log);

// Prints the report on `out`; exit code 0 when a visit would run, 1 otherwise.
int RunSetupCheck(const std::vector<std::string>& args, std::FILE* out);

}  // namespace zb
