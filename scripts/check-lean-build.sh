#!/usr/bin/env bash
# Shows that the program preset needs nothing but the build set: it configures (and,
# without --configure-only, builds) the program preset in a scratch folder with the test
# set hidden. pkg-config sees only ncursesw and libsodium (no libvterm), CMake may not find GoogleTest,
# Google Benchmark or Python, and the compiler is g++ (no clang). Afterwards the cache
# must name none of them.
#   scripts/check-lean-build.sh [--configure-only]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/pkgconfig"
pc_dir=$(pkg-config --variable pcfiledir ncursesw)
cp "$pc_dir/ncursesw.pc" "$scratch/pkgconfig/"
cp "$(pkg-config --variable pcfiledir libsodium)/libsodium.pc" "$scratch/pkgconfig/"

cd "$top"
if ! PKG_CONFIG_LIBDIR="$scratch/pkgconfig" PKG_CONFIG_PATH="" CXX=g++ \
    cmake --preset program -B "$scratch/build" \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  echo "check-lean-build: the program preset does not configure with the build set alone"
  exit 1
fi
if found=$(grep -E '^(GTest_DIR|benchmark_DIR|VTERM_[A-Z_]*|Python3_EXECUTABLE|ZORBELIN_FAKETIME_LIBRARY)[:=]' \
    "$scratch/build/CMakeCache.txt" | grep -v -- '-NOTFOUND$'); then
  echo "check-lean-build: the program preset looked for test packages:"
  echo "$found" | sed 's/^/  /'
  exit 1
fi
if [ "${1:-}" != "--configure-only" ]; then
  PKG_CONFIG_LIBDIR="$scratch/pkgconfig" cmake --build "$scratch/build" -j "${JOBS:-4}" >"$scratch/build.log" 2>&1 || {
    tail -n 40 "$scratch/build.log"
    echo "check-lean-build: the program preset does not build with the build set alone"
    exit 1
  }
  for f in zorbelin zorbeln-pack data/zorbeln.dat data/zorbeln.cfg; do
    [ -e "$scratch/build/$f" ] || { echo "check-lean-build: $f was not built"; exit 1; }
  done
fi
echo "check-lean-build: the program preset needs only the build set"
