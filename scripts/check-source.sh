#!/usr/bin/env bash
# Checks of the source tree itself: every C++ file as .clang-format lays it out, and the
# layers' include rule: each folder includes only from the folders below it.
#
#   program/ -> game/ -> door/, register/, expand/ -> platform/
#   tools/ include program/ or below; door/, register/ and expand/ stand side by side.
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

# folder: the folders of the project it may include from (besides its own)
declare -A allowed=(
  [platform]=""
  [expand]="platform"
  [register]="platform"
  [door]="platform"
  [game]="door register expand platform"
  [program]="game door register expand platform"
  [tools]="program game door register expand platform"
)
layers="platform expand register door game program tools"
for folder in $layers; do
  for other in $layers; do
    [ "$other" = "$folder" ] && continue
    case " ${allowed[$folder]} " in *" $other "*) continue ;; esac
    if found=$(git grep -n -e "#include \"$other/" -- "$folder/"); then
      echo "check-source: $folder/ must not include $other/:"
      echo "$found" | sed 's/^/  /'
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "check-source: format and layers fine"
exit $status
