// Text for the sysop's side (stderr, which the BBS often keeps as its log): names and
// settings come from callers and files, so no control character reaches the log as such.
#pragma once

#include <string>
#include <string_view>

namespace zb {

// The UTF-8 line with every control character (C0, DEL, C1) and every byte that is not
// UTF-8 written as \xNN (C1 characters as \u00NN); a backslash itself stays as it is.
std::string SysopLogText(std::string_view utf8);

}  // namespace zb
