#!/usr/bin/env bash
# The unit tests on 64-bit ARM: cross-builds the test-arm64 preset (the unit test binary,
# the tools and the packed word list) and runs every unit test under qemu-user, the
# programs they start included. Then the files shared between machines, made on arm64
# and on this machine by HOST_BUILD's tools, must hold the same bytes: the word list
# packed from data/words-fi.txt with its word table, and a register imported from one CSV; and each side
# reads the other's the same. Last, the packages of program-arm64 and program-armhf go
# through scripts/check-package.sh (their programs run under qemu-user).
#   scripts/run-cross-tests.sh [HOST_BUILD]     (default build/release)
# The suites that drive the program through tmux, libvterm, Python or socat stay native:
# they test the terminal and the lines, not the architecture, and under emulation they
# would take most of the time there is.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
host=$(cd "${1:-build/release}" && pwd)
qemu=qemu-aarch64-static
command -v "$qemu" >/dev/null || { echo "run-cross-tests: $qemu is missing (scripts/install-deps.sh --cross)"; exit 1; }
for tool in zorbeln-pack zorbeln-reg; do
  [ -x "$host/$tool" ] || { echo "run-cross-tests: no $host/$tool: build the host first"; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "run-cross-tests: $*"
  exit 1
}

echo "=== arm64: configure and build"
cmake --preset test-arm64 >/dev/null
cmake --build --preset test-arm64 -j "${JOBS:-$(nproc)}"
arm=$top/build/test-arm64
file -b "$arm/tests/zorbelin_tests" | grep -q "ARM aarch64" || fail "$arm/tests/zorbelin_tests is not an arm64 program"

echo "=== arm64: unit tests under $qemu"
(cd "$arm/tests" && timeout 600 "$qemu" ./zorbelin_tests --gtest_brief=1)

echo "=== arm64: files across architectures"
# The build packed the word list on arm64 (zorbeln-pack under qemu-user).
cmp "$arm/data/zorbeln.dat" "$host/data/zorbeln.dat" || fail "the word list packed on arm64 differs from this machine's"
# The word table records the list's time: both sides index one list of the same time.
for side in host arm64; do
  mkdir "$scratch/index-$side"
  cp "$host/data/zorbeln.dat" "$scratch/index-$side/"
  touch -d "2026-01-02 03:04:05.123456789" "$scratch/index-$side/zorbeln.dat"
done
"$host/zorbeln-pack" index "$scratch/index-host/zorbeln.dat" >/dev/null
"$qemu" "$arm/zorbeln-pack" index "$scratch/index-arm64/zorbeln.dat" >/dev/null
cmp "$scratch/index-host/zorbeln.idx" "$scratch/index-arm64/zorbeln.idx" || fail "the word table made on arm64 differs from this machine's"
"$qemu" "$arm/zorbeln-pack" unpack --utf8 "$host/data/zorbeln.dat" "$scratch/arm64.txt" >/dev/null
"$host/zorbeln-pack" unpack --utf8 "$host/data/zorbeln.dat" "$scratch/host.txt" >/dev/null
cmp "$scratch/arm64.txt" "$scratch/host.txt" || fail "arm64 unpacks the word list differently"

# Numbers past 16 bits and past 24, the largest score, names in CP437 letters, the last slot.
cat >"$scratch/players.csv" <<'CSV'
slot,name,score,games,day
1,"MATTI MEIKÄLÄINEN",2147483647,255,2025-06-25
2,"SYSOP",0,3,new
17,"ÅKE ÖBERG",70000,7,2026-12-24
1600,"VIIMEINEN",16777217,1,2026-01-31
CSV
sed -i 's/$/\r/' "$scratch/players.csv"  # CR LF lines, as export writes them
for side in host arm64; do
  mkdir "$scratch/$side"
  head -c 64000 /dev/zero >"$scratch/$side/zorbeln.usr"
done
(cd "$scratch/host" && "$host/zorbeln-reg" import ../players.csv >/dev/null)
(cd "$scratch/arm64" && "$qemu" "$arm/zorbeln-reg" import ../players.csv >/dev/null)
cmp "$scratch/host/zorbeln.usr" "$scratch/arm64/zorbeln.usr" || fail "the register written on arm64 differs from this machine's"
(cd "$scratch/host" && "$host/zorbeln-reg" export --csv) >"$scratch/host.csv"
(cd "$scratch/host" && "$qemu" "$arm/zorbeln-reg" export --csv) >"$scratch/arm64.csv"
cmp "$scratch/host.csv" "$scratch/arm64.csv" || fail "arm64 reads the register differently"
cmp "$scratch/players.csv" "$scratch/host.csv" || fail "the register does not give back the CSV it was made from"

for preset in program-arm64 program-armhf; do
  echo "=== $preset: the Debian package"
  JOBS=${JOBS:-$(nproc)} scripts/check-package.sh --preset "$preset" "build/$preset"
done
echo "run-cross-tests: arm64 passes the unit tests, packs and reads the word list and writes and reads the register as this machine does; the arm64 and armhf packages pass"
