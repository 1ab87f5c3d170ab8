#!/usr/bin/env bash
# A quick try without a BBS: serves Zorbelin on a telnet port, one door per connection,
# the way the systemd socket unit and the inetd line do (the connection on stdin and
# stdout, /Ptelnet:0, the caller's facts on the command line).
#
#   scripts/serve-telnet.sh PORT [DOOR_FOLDER]     then: telnet localhost PORT
#
# DOOR_FOLDER defaults to ./play-telnet; a folder without zorbeln.cfg or zorbeln.dat gets
# the bundled ones. ZORBELIN_BIN names the program (default: the release build, else
# the program build, else zorbelin on PATH), ZORBELIN_BIND the address to listen on (default 127.0.0.1),
# ZORBELIN_NAME the player every caller plays as (default Vieras), ZORBELIN_SWITCHES more
# switches for the door (ZORBELIN_SWITCHES=/R: plain lines for callers with screen
# readers). The sysop's lines and the visit log come out here, on stderr.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = "--one" ]; then
  # One connection, run by socat with the socket on stdin and stdout.
  cd "$ZORBELIN_DOOR"
  # shellcheck disable=SC2086 # the switches are words of their own
  exec "$ZORBELIN_BIN" /D1 /C1 /T60 /Ptelnet:0 ${ZORBELIN_SWITCHES:-} "$ZORBELIN_NAME"
fi

port=${1:?usage: serve-telnet.sh PORT [DOOR_FOLDER]}
door=${2:-$PWD/play-telnet}
command -v socat >/dev/null || { echo "serve-telnet.sh: socat is missing (apt-get install socat, or scripts/install-deps.sh --test)" >&2; exit 1; }
# The release build, else the lean program build, else an installed zorbelin.
build="$top/build/release"
[ -x "$build/zorbelin" ] || build="$top/build/program"
bin=${ZORBELIN_BIN:-$build/zorbelin}
[ -x "$bin" ] || bin=$(command -v zorbelin) || { echo "serve-telnet.sh: no zorbelin program; build it first" >&2; exit 1; }
mkdir -p "$door"
for f in zorbeln.cfg zorbeln.dat zorbeln.idx; do
  src="$build/data/$f"
  [ -f "$src" ] || src="$(dirname "$(dirname "$(readlink -f "$bin")")")/share/zorbelin/$f"
  [ -f "$src" ] || src="$top/data/$f"
  # The word table is optional: without one the door expands the list for each draw.
  [ "$f" = zorbeln.idx ] && [ ! -f "$src" ] && continue
  [ -f "$door/$f" ] || cp -p "$src" "$door/$f"
done
export ZORBELIN_BIN=$bin ZORBELIN_DOOR=$(cd "$door" && pwd) ZORBELIN_NAME=${ZORBELIN_NAME:-Vieras}
export ZORBELIN_SWITCHES=${ZORBELIN_SWITCHES:-}
export ZORBELIN_LOG=${ZORBELIN_LOG--}
echo "serve-telnet.sh: Zorbelin on ${ZORBELIN_BIND:-127.0.0.1}:$port, door folder $ZORBELIN_DOOR" >&2
# nofork: the door itself holds the connection, as under inetd.
exec socat "TCP-LISTEN:$port,bind=${ZORBELIN_BIND:-127.0.0.1},reuseaddr,fork" "EXEC:$0 --one,nofork"
