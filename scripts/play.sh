#!/usr/bin/env bash
# Installs what is missing (the build set only), builds the program preset and starts a
# local visit in ./play.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh
cmake --preset program >/dev/null
cmake --build --preset program -j "$(nproc)"
ZORBELIN_BUILD_DIR="$top/build/program" exec scripts/play-local.sh "$@"
