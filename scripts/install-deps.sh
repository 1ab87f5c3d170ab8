#!/usr/bin/env bash
# Installs the Debian packages that are missing: by default the build set (what building
# the program and its data need: compiler, CMake, pkg-config, ncursesw, the wamerican word
# list the English door folder is derived from); with --test also the test set
# (what the tests, the benchmarks, the fuzz targets and the source check need).
#   scripts/install-deps.sh          the build set
#   scripts/install-deps.sh --test   the build set and the test set
set -euo pipefail
build_set=(build-essential cmake pkg-config libncurses-dev wamerican)
test_set=(
  ninja-build libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  libvterm-dev tmux faketime python3 procps socat
  gettext  # msgfmt --check on the catalogues
  chromium  # the register tool's HTML page is checked in a headless browser
)
packages=("${build_set[@]}")
case "${1:-}" in
  "") ;;
  --test) packages+=("${test_set[@]}") ;;
  *)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
