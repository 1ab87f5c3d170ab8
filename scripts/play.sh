#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts a local visit in ./play.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec scripts/play-local.sh "$@"
