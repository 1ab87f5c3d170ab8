#!/usr/bin/env bash
# Installs the Debian packages that are missing: by default the build set (what building
# the program, its data and its Debian package need: compiler, CMake, pkg-config, ncursesw,
# the xxHash header, libsodium, file, and the wamerican word list the English door folder is derived from);
# with --test also the test set (what the tests, the benchmarks, the fuzz targets and the
# source check need); with --cross the cross set (Debian's cross compilers for arm64 and
# armhf, the ncursesw and GoogleTest of those architectures through multiarch, and
# qemu-user-static, which runs the arm64 and armhf tests). --cross adds the two architectures to
# dpkg first.
#   scripts/install-deps.sh                  the build set
#   scripts/install-deps.sh --test           the build set and the test set
#   scripts/install-deps.sh --cross          the build set and the cross set
#   scripts/install-deps.sh --test --cross   all three
set -euo pipefail
build_set=(build-essential cmake pkg-config libncurses-dev libxxhash-dev libsodium-dev file wamerican)
test_set=(
  ninja-build libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  libvterm-dev tmux faketime python3 procps socat
  gettext  # msgfmt --check on the catalogues
  chromium  # the register tool's HTML page is checked in a headless browser
  lintian   # the Debian package is checked with it
  logrotate # the example logrotate file is run on a door folder
  strace    # the visit benchmark counts the door's folder reads
  hjson-go  # the ENiGMA examples are read as Hjson, as ENiGMA reads its menus
  binkd     # the league test sends packets between three boards with the real mailer
  rsh-redone-client  # a real rlogin client plays over the rlogin service
)
cross_architectures=(arm64 armhf)
cross_set=(
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
  libncurses-dev:arm64 libncurses-dev:armhf
  libsodium-dev:arm64 libsodium-dev:armhf
  libstdc++6:arm64 libstdc++6:armhf  # dpkg-shlibdeps and qemu-user find them on the multiarch paths
  libgtest-dev:arm64 libgmock-dev:arm64 libgtest-dev:armhf libgmock-dev:armhf
  qemu-user-static
)
packages=("${build_set[@]}")
cross=no
for arg in "$@"; do
  case "$arg" in
    --test) packages+=("${test_set[@]}") ;;
    --cross)
      packages+=("${cross_set[@]}")
      cross=yes
      ;;
    *)
      echo "usage: $0 [--test] [--cross]" >&2
      exit 2
      ;;
  esac
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
new_architecture=no
if [ $cross = yes ]; then
  for a in "${cross_architectures[@]}"; do
    if ! dpkg --print-foreign-architectures | grep -qx "$a"; then
      echo "Adding the architecture $a to dpkg"
      $sudo dpkg --add-architecture "$a"
      new_architecture=yes
    fi
  done
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ $new_architecture = no ] && exit 0
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
