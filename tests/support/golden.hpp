// Golden files: what a test produced, compared with a file checked in under tests/. To
// regenerate them after a deliberate change, run the tests with ZORBELIN_UPDATE_GOLDEN=1
// (for example `ZORBELIN_UPDATE_GOLDEN=1 ctest --preset release -R Golden`): each
// comparison then rewrites its file instead, and `git diff` shows what changed.
#pragma once

#include <string>

#include "door/console.hpp"

namespace zb::test {

// Compares `actual` with the file at `path` under tests/ (or rewrites the file, see above).
void ExpectMatchesGolden(const std::string& actual, const std::string& path);

// The console's 25 rows as UTF-8 text without trailing blanks, then every row's cell
// attributes as runs, "row 7: 1-47 07, 48-66 08, 67-80 07" (hex, background digit first).
std::string ScreenWithAttributes(const Console& console);

}  // namespace zb::test
