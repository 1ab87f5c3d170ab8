#!/usr/bin/env bash
# Builds and runs every test: the source check (format and layers), the release build,
# then the sanitizer build, then the fuzz targets for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
echo "=== source check"
scripts/check-source.sh
jobs=$(nproc)
for preset in release asan; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset: tests"
  scripts/clear-stale-faketime.sh
  ctest --preset "$preset" -j "$jobs"
done
if [ -x scripts/run-fuzz.sh ]; then
  echo "=== fuzz targets"
  scripts/run-fuzz.sh
fi
