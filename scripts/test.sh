#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test (release and its Debian
# package, arm64 under qemu-user, ASan/UBSan, fuzz).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh --test --cross
exec scripts/run-tests.sh
