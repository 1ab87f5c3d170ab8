#!/usr/bin/env bash
# The unit tests on ARM: cross-builds the test-arm64 and test-armhf presets (the unit
# test binary, the tools and the packed word list) and runs every unit test under
# qemu-user, the programs they start included: arm64 as the 64-bit Raspberry Pi systems
# run, armhf for the 32-bit ones, where long, size_t and time_t are 32 bits. Then the
# files shared between machines, made on each and on this machine by HOST_BUILD's tools,
# must hold the same bytes: the word list packed from data/words-fi.txt with its word
# table, and a register imported from one CSV; and each side reads the other's the same.
# Last, the packages of program-arm64 and program-armhf go through
# scripts/check-package.sh (their programs run under qemu-user).
#   scripts/run-cross-tests.sh [HOST_BUILD]     (default build/release)
# The suites that drive the program through tmux, libvterm, Python or socat stay native:
# they test the terminal and the lines, not the architecture, and under emulation they
# would take most of the time there is.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
host=$(cd "${1:-build/release}" && pwd)
for qemu in qemu-aarch64-static qemu-arm-static; do
  command -v "$qemu" >/dev/null || { echo "run-cross-tests: $qemu is missing (scripts/install-deps.sh --cross)"; exit 1; }
done
for tool in zorbeln-pack zorbeln-reg; do
  [ -x "$host/$tool" ] || { echo "run-cross-tests: no $host/$tool: build the host first"; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "run-cross-tests: $*"
  exit 1
}

# Numbers past 16 bits and past 24, the largest score, names in CP437 letters, the last slot.
cat >"$scratch/players.csv" <<'CSV'
slot,name,score,games,day
1,"MATTI MEIKÄLÄINEN",2147483647,255,2025-06-25
2,"SYSOP",0,3,new
17,"ÅKE ÖBERG",70000,7,2026-12-24
1600,"VIIMEINEN",16777217,1,2026-01-31
CSV
sed -i 's/$/\r/' "$scratch/players.csv"  # CR LF lines, as export writes them
mkdir "$scratch/host"
head -c 64000 /dev/zero >"$scratch/host/zorbeln.usr"
(cd "$scratch/host" && "$host/zorbeln-reg" import ../players.csv >/dev/null)
(cd "$scratch/host" && "$host/zorbeln-reg" export --csv) >"$scratch/host.csv"
cmp "$scratch/players.csv" "$scratch/host.csv" || fail "the register does not give back the CSV it was made from"
"$host/zorbeln-pack" unpack --utf8 "$host/data/zorbeln.dat" "$scratch/host.txt" >/dev/null
# The word table records the list's time: every side indexes one list of the same time.
index_of() {
  mkdir "$scratch/index-$1"
  cp "$host/data/zorbeln.dat" "$scratch/index-$1/"
  touch -d "2026-01-02 03:04:05.123456789" "$scratch/index-$1/zorbeln.dat"
  "${@:2}" index "$scratch/index-$1/zorbeln.dat" >/dev/null
}
index_of host "$host/zorbeln-pack"

for target in arm64:qemu-aarch64-static:"ARM aarch64" armhf:qemu-arm-static:"32-bit LSB .* ARM, EABI5"; do
  IFS=: read -r arch qemu kind <<<"$target"
  arm=$top/build/test-$arch
  echo "=== $arch: configure and build"
  cmake --preset "test-$arch" >/dev/null
  cmake --build --preset "test-$arch" -j "${JOBS:-$(nproc)}"
  file -b "$arm/tests/zorbelin_tests" | grep -q "$kind" || fail "$arm/tests/zorbelin_tests is not an $arch program"

  echo "=== $arch: unit tests under $qemu"
  (cd "$arm/tests" && timeout 600 "$qemu" ./zorbelin_tests --gtest_brief=1)

  echo "=== $arch: files across architectures"
  # The build packed the word list on the target (zorbeln-pack under qemu-user).
  cmp "$arm/data/zorbeln.dat" "$host/data/zorbeln.dat" || fail "the word list packed on $arch differs from this machine's"
  index_of "$arch" "$qemu" "$arm/zorbeln-pack"
  cmp "$scratch/index-host/zorbeln.idx" "$scratch/index-$arch/zorbeln.idx" || fail "the word table made on $arch differs from this machine's"
  "$qemu" "$arm/zorbeln-pack" unpack --utf8 "$host/data/zorbeln.dat" "$scratch/$arch.txt" >/dev/null
  cmp "$scratch/$arch.txt" "$scratch/host.txt" || fail "$arch unpacks the word list differently"
  mkdir "$scratch/$arch"
  head -c 64000 /dev/zero >"$scratch/$arch/zorbeln.usr"
  (cd "$scratch/$arch" && "$qemu" "$arm/zorbeln-reg" import ../players.csv >/dev/null)
  cmp "$scratch/host/zorbeln.usr" "$scratch/$arch/zorbeln.usr" || fail "the register written on $arch differs from this machine's"
  (cd "$scratch/host" && "$qemu" "$arm/zorbeln-reg" export --csv) >"$scratch/$arch.csv"
  cmp "$scratch/host.csv" "$scratch/$arch.csv" || fail "$arch reads the register differently"
done

for preset in program-arm64 program-armhf; do
  echo "=== $preset: the Debian package"
  JOBS=${JOBS:-$(nproc)} scripts/check-package.sh --preset "$preset" "build/$preset"
done
echo "run-cross-tests: arm64 and armhf pass the unit tests, pack and read the word list and write and read the register as this machine does; their packages pass"
