#!/usr/bin/env bash
# Checks of the source tree itself: every C++ file as .clang-format lays it out, and the
# layers' include rule (platform/ and expand/ include nothing from door/ or game/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
status=0
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.h')
if ! clang-format --dry-run -Werror "${sources[@]}" 2>/tmp/zorbelin-format.$$; then
  echo "check-source: files differ from .clang-format (run clang-format -i on them):"
  grep -oE '^[^:]+:[0-9]+:[0-9]+: ' /tmp/zorbelin-format.$$ | cut -d: -f1 | sort -u | sed 's/^/  /'
  status=1
fi
rm -f /tmp/zorbelin-format.$$
if layered=$(git grep -n -e '#include "door/' -e '#include "game/' -- platform/ expand/); then
  echo "check-source: platform/ and expand/ must not include door/ or game/:"
  echo "$layered" | sed 's/^/  /'
  status=1
fi
if layered=$(git grep -n -e '#include "game/' -- door/); then
  echo "check-source: door/ must not include game/:"
  echo "$layered" | sed 's/^/  /'
  status=1
fi
[ $status -eq 0 ] && echo "check-source: format and layers fine"
exit $status
