#!/usr/bin/env bash
# Builds and runs every test: the source check (format and layers), the release build
# (its tests build and check the Debian package), the unit tests cross-built for arm64
# and run under qemu-user, then the sanitizer build, then the fuzz targets for a bounded
# time.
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
  if [ "$preset" = release ]; then
    echo "=== arm64 under qemu-user"
    JOBS=$jobs scripts/run-cross-tests.sh build/release
  fi
done
if [ -x scripts/run-fuzz.sh ]; then
  echo "=== fuzz targets"
  scripts/run-fuzz.sh
fi
