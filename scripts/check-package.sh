#!/usr/bin/env bash
# The Debian package as a sysop gets it: builds it from the program preset, or from
# program-arm64 or program-armhf (into BUILD_DIR, by default a scratch folder), unpacks it
# with dpkg-deb -x, runs the unpacked zorbelin --version and --check in a copy of its door
# folder (a cross-built one under qemu-user), holds its files to the list in README.md
# (the block after "The package installs:"), checks that it has no maintainer scripts and
# that its Depends name the libraries, and runs lintian: any error or warning fails.
#   scripts/check-package.sh [--preset program|program-arm64|program-armhf] [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=program
if [ "${1:-}" = --preset ]; then
  preset=${2:?}
  shift 2
fi
case "$preset" in
  program) arch=$(dpkg --print-architecture) run=() ;;
  program-arm64) arch=arm64 run=(qemu-aarch64-static) ;;
  program-armhf) arch=armhf run=(qemu-arm-static) ;;
  *)
    echo "usage: $0 [--preset program|program-arm64|program-armhf] [BUILD_DIR]" >&2
    exit 2
    ;;
esac
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build=${1:-$scratch/build}
fail() {
  echo "check-package: $*"
  exit 1
}

cd "$top"
cmake --preset "$preset" -B "$build" >"$scratch/configure.log" 2>&1 || {
  cat "$scratch/configure.log"
  fail "the $preset preset does not configure"
}
rm -f "$build"/zorbelin_*.deb
cmake --build "$build" -j "${JOBS:-4}" --target package >"$scratch/build.log" 2>&1 || {
  tail -n 40 "$scratch/build.log"
  fail "the package target of $preset failed"
}
debs=("$build"/zorbelin_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one zorbelin_*.deb in $build, found: ${debs[*]}"
deb=${debs[0]}
version=$(sed -n 's/^project(zorbelin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(basename "$deb")" = "zorbelin_${version}_${arch}.deb" ] || fail "$(basename "$deb") is not zorbelin_${version}_${arch}.deb"
echo "check-package: built $(basename "$deb")"

# Control: the Depends worked out from the binaries, and nothing that runs on install.
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libncursesw6 libsodium23 libstdc++6; do
  grep -qxF "$lib" <<<"$depends_names" || fail "Depends does not name $lib: $depends"
done
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -vxE '|control|md5sums' || true)
[ -z "$scripts" ] || fail "the package carries maintainer files: $scripts"

# Unpacked, the programs run and a copy of the door folder passes the set-up check.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
[ "$("${run[@]}" "$root/usr/bin/zorbelin" --version)" = "zorbelin $version" ] || fail "the unpacked zorbelin --version does not say zorbelin $version"
cp -r "$root/usr/share/zorbelin/door" "$scratch/door"
(cd "$scratch/door" && env -u ZORBELIN_SEQUENCE -u ZORBELIN_LOG "${run[@]}" "$root/usr/bin/zorbelin" --check) >"$scratch/check.txt" 2>&1 ||
  { cat "$scratch/check.txt"; fail "zorbelin --check fails in a copy of /usr/share/zorbelin/door"; }
grep -qx "A visit would run." "$scratch/check.txt" || { cat "$scratch/check.txt"; fail "zorbelin --check did not say a visit would run"; }

# The files against README.md: each named file is there, each named folder (ending in /)
# holds files, and every file of the package is named or lies in a named folder.
promised=$(awk '/^The package installs:/ {on = 1; next} on && /^```/ {if (inside) exit; inside = 1; next}
                inside {print $1}' README.md)
[ -n "$promised" ] || fail "README.md has no list after \"The package installs:\""
(cd "$root" && find . ! -type d | sed 's|^\.||' | sort) >"$scratch/files.txt"
while read -r entry; do
  case "$entry" in
    */) grep -q "^$entry" "$scratch/files.txt" || fail "README.md promises the folder $entry, the package has no files there" ;;
    *) grep -qxF "$entry" "$scratch/files.txt" || fail "README.md promises $entry, the package does not have it" ;;
  esac
done <<<"$promised"
while read -r file; do
  covered=no
  while read -r entry; do
    case "$entry" in
      */) [[ "$file" == "$entry"* ]] && covered=yes ;;
      *) [ "$file" = "$entry" ] && covered=yes ;;
    esac
  done <<<"$promised"
  [ $covered = yes ] || fail "the package installs $file, which README.md's list after \"The package installs:\" does not name"
done <"$scratch/files.txt"

# lintian: errors and warnings fail; the informational tags are shown.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh --test)"
status=0
lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.txt" 2>&1 || status=$?
grep -E "^[A-Z]: " "$scratch/lintian.txt" || true
case $status in
  0) ;;
  1) fail "lintian reports errors or warnings (above)" ;;
  *)
    cat "$scratch/lintian.txt"
    fail "lintian did not run (exit status $status)"
    ;;
esac
echo "check-package: $(basename "$deb"): $(wc -l <"$scratch/files.txt") files as README.md lists them; --version, --check and lintian pass"
