#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, clang) and runs each fuzz/*_fuzz target
# for a bounded time on its seed corpus. New inputs go to a scratch folder, so the
# committed corpus stays as it is. A crash, a sanitizer report or a failed check fails
# the script; the input that caused it is kept in build/fuzz/artifacts/.
#   FUZZ_SECONDS   time per target (default 20)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${FUZZ_SECONDS:-20}
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

artifacts="$top/build/fuzz/artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  binary="build/fuzz/fuzz/$name"
  seeds="fuzz/corpus/$name"
  mkdir -p "$scratch/$name"
  echo "=== $name: ${seconds}s"
  args=("$scratch/$name")
  [ -d "$seeds" ] && args+=("$seeds")
  if ! "$binary" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$artifacts/$name-" \
      "${args[@]}" >"$scratch/$name.log" 2>&1; then
    tail -n 40 "$scratch/$name.log"
    echo "=== $name: FAILED (input kept in $artifacts)"
    status=1
  else
    grep -E '^#[0-9]+.*DONE|Done [0-9]+ runs' "$scratch/$name.log" | tail -n 1 || true
  fi
done
exit $status
