#!/usr/bin/env bash
# Lays the bundled defaults into a play folder and starts a local visit there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
play=${ZORBELIN_PLAY_DIR:-$top/play}
mkdir -p "$play"
for f in zorbeln.cfg zorbeln.dat; do
  src="$top/build/release/data/$f"
  [ -f "$src" ] || src="$top/data/$f"
  [ -f "$src" ] && { [ -f "$play/$f" ] || cp "$src" "$play/$f"; }
done
cd "$play"
exec "$top/build/release/zorbelin" /D0 "${@:-Paikallinen Pelaaja}"
