#!/usr/bin/env bash
# Lays the bundled defaults into a play folder and starts a local visit there. The
# program comes from ZORBELIN_BUILD_DIR, else build/program, else build/release.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
play=${ZORBELIN_PLAY_DIR:-$top/play}
build=${ZORBELIN_BUILD_DIR:-}
if [ -z "$build" ]; then
  build="$top/build/program"
  [ -x "$build/zorbelin" ] || build="$top/build/release"
fi
mkdir -p "$play"
# The word table keeps the list's time it records (cp -p); a table that does not belong
# to the folder's list is left unused by the door.
for f in zorbeln.cfg zorbeln.dat zorbeln.idx; do
  src="$build/data/$f"
  [ -f "$src" ] || src="$top/data/$f"
  [ -f "$src" ] && { [ -f "$play/$f" ] || cp -p "$src" "$play/$f"; }
done
cd "$play"
exec "$build/zorbelin" /D0 "${@:-Paikallinen Pelaaja}"
