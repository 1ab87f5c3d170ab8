#!/usr/bin/env bash
# Local visits on the sysop's terminal: a new caller, the same caller on the next day and
# once more on that day. Each visit answers the ANSI question with Enter, plays one game
# and leaves with 'e'; the farewell screen that stays on the terminal must give the games
# the day's messages promised, the status line the caller, and the register's bytes the
# caller's record in its format. The clock is set with libfaketime (the visits' dates) and
# runs ten times faster, so the game's animation waits shrink with it.
#
# The day's messages ("∙ Uusi käyttäjä." and the rest) stand on the screen only until the
# play screen clears it, so they are looked for in everything the pane was sent (tmux
# pipe-pane), and by what they promise: the games left and the register.
#
# usage: visit_messages.sh ZORBELIN WORD_LIST SETTINGS
source "$(dirname "$0")/lib.sh"

WORD_LIST="$2"
SETTINGS="$3"
DOOR="$(mktemp -d)"
trap 'cleanup; rm -rf "$DOOR"' EXIT
cp "$WORD_LIST" "$DOOR/zorbeln.dat"
cp "$SETTINGS" "$DOOR/zorbeln.cfg"
ALLOWANCE="$(sed -n 2p "$SETTINGS" | tr -d '\r')"
# The library itself, not the faketime wrapper: the wrapper's semaphore names clash when
# several run at once.
# The build finds it once and hands its path over.
FAKETIME_LIBRARY="${ZORBELIN_FAKETIME_LIBRARY:?the test clock library is not known (set ZORBELIN_FAKETIME_LIBRARY)}"
LETTERS="A I T N E S L O K U M V R J H Y P D G B F C W Z X Q"

# pane_has TEXT: the pane shows TEXT now.
pane_has() { screen_text 2>/dev/null | grep -qF -- "$1"; }

# visit DATE [locked]: one visit of "Testi Pelaaja" with the clock starting at DATE;
# "locked": the register lock is held, so the visit stops where the first game would start.
VISITS=0
visit() {
  VISITS=$((VISITS + 1))
  PANE="visit$VISITS"
  tm new-session -d -s "$PANE" -x 80 -y 30 \
    "cd '$DOOR' && env -u LC_ALL TERM=tmux-256color LANG=C.UTF-8 \
       ASAN_OPTIONS=\"\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0\" \
       LD_PRELOAD='$FAKETIME_LIBRARY' FAKETIME='@$1 x10' '$PROBE' /D0 Testi Pelaaja; echo \"visit exited with \$?\"; exec sleep 600"
  SENT="$DOOR/pane$VISITS.out"
  tm pipe-pane -o -t "$PANE" "cat >> '$SENT'"
  wait_for "Onko sinulla ANSI-tuki (K/e tai Y/n) ?"
  tm send-keys -t "$PANE" Enter
  if [ "${2:-}" = locked ]; then
    wait_for "visit exited with"
    return
  fi
  wait_for "Paina kirjainta"
  # One letter at a time, each once the used-letters line shows the one before, until
  # the game is over.
  local used=""
  for letter in $LETTERS; do
    tm send-keys -t "$PANE" "$letter"
    used="$used$letter"
    for _ in $(seq 200); do
      pane_has "Käytetyt: $used" && break
      pane_has "Uusi peli (K/e) ?" && break 2
      sleep 0.05
    done
  done
  wait_for "Uusi peli (K/e) ?"
  tm send-keys -t "$PANE" e
  wait_for "visit exited with"
}

# shown TEXT...: every TEXT reached the pane during the visit.
shown() {
  local text
  for text in "$@"; do
    grep -qF -- "$text" "$SENT" || fail "visit $VISITS: '$text' never reached the terminal"
  done
}

# farewell GAMES_LEFT: the farewell screen as it stays after the visit.
farewell() {
  expect_line 1 "Zorbelin versio 1.04"
  expect_line 2 "Hirsipuupeli BBS-järjestelmiin"
  pane_has "Sinulla on $1 peliä jäljellä tänään." || fail "visit $VISITS: no 'Sinulla on $1 peliä jäljellä tänään.'"
  pane_has "Palataan elektroniseen sähköpostijärjestelmään" || fail "visit $VISITS: no return line"
  # The status line stays right above the shell's next line.
  screen_text | grep -B1 -F "visit exited with" | head -n 1 | grep -qF "Testi Pelaaja" ||
    fail "visit $VISITS: the status line lacks the caller"
  pane_has "visit exited with 0" || fail "visit $VISITS: $(screen_text | grep 'visit exited')"
}

# The caller's score as the farewell's best-players list shows it.
shown_score() {
  screen_text | sed -n 's/^ *TESTI PELAAJA  *\([0-9][0-9]*\)$/\1/p; s/^(TESTI PELAAJA \([0-9][0-9]*\))$/\1/p' | head -1
}

# register DATE GAMES SCORE: zorbeln.usr is 64000 bytes of 1600 40-byte records, the
# first the caller's (name, day stamp of DATE, score, games left), the others empty.
register() {
  python3 - "$DOOR/zorbeln.usr" "$1" "$2" "$3" <<'CHECK' || fail "visit $VISITS: register"
import struct, sys
path, date, games, score = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
data = open(path, "rb").read()
year, month, day = (int(x) for x in date.split()[0].split("-"))
stamp = (10000 * year + 100 * month + day) % 65536
empty = bytes([30]) + bytes(range(0xDC, 0xFA)) + bytes(9)
problems = []
if len(data) != 64000:
    problems.append("%d bytes" % len(data))
name = b"TESTI PELAAJA"
want = bytes([len(name)]) + name + bytes(range(0xDC + len(name), 0xFA)) + struct.pack("<iiB", stamp, score, games)
if data[:40] != want:
    problems.append("record 1 is %s, expected %s" % (data[:40].hex(), want.hex()))
for n in range(1, 1600):
    if data[40 * n:40 * n + 40] != empty:
        problems.append("record %d is not empty" % (n + 1))
        break
if problems:
    print("register:", "; ".join(problems))
    sys.exit(1)
CHECK
}

# A new caller: the day's allowance and the newcomer's two games, one played.
FIRST_DAY="2026-12-23 12:00:00"
visit "$FIRST_DAY"
shown "∙ Uusi käyttäjä." "∙ Lisätään TESTI PELAAJA käyttäjätietokantaan." \
  "∙ Sinulle rätkittiin $ALLOWANCE peliä." "∙ Ensikertalaisbonuksia 2 peliä!"
farewell $((ALLOWANCE + 2 - 1))
score1="$(shown_score)"
[ -n "$score1" ] || fail "visit 1: the caller's score is not on the farewell screen"
register "$FIRST_DAY" $((ALLOWANCE + 2 - 1)) "${score1:-0}"

# The next day: the allowance again, without the bonus; yesterday's games are gone.
NEXT_DAY="2026-12-24 12:00:00"
visit "$NEXT_DAY"
shown "∙ Käyttäjä löydetty." "∙ Sinulle rätkittiin $ALLOWANCE peliä."
grep -qF "Ensikertalaisbonuksia" "$SENT" && fail "visit 2: the newcomer's bonus again"
farewell $((ALLOWANCE - 1))
score2="$(shown_score)"
[ -n "$score2" ] || fail "visit 2: the caller's score is not on the farewell screen"
register "$NEXT_DAY" $((ALLOWANCE - 1)) "${score2:-0}"

# Later that day: what was left, one game fewer.
visit "2026-12-24 18:00:00"
shown "∙ Käyttäjä löydetty." "∙ Sinulla on $((ALLOWANCE - 1)) peliä jäljellä tänään."
farewell $((ALLOWANCE - 2))
score3="$(shown_score)"
[ -n "$score3" ] || fail "visit 3: the caller's score is not on the farewell screen"
register "$NEXT_DAY" $((ALLOWANCE - 2)) "${score3:-0}"

# This script holds the register lock, as another local user's process could: the wait
# shows on the sysop's screen, the door stops with 33 within a few seconds (of its fast
# clock) before a game starts that it could not pay for, and the register stays as it was.
cp "$DOOR/zorbeln.usr" "$DOOR/register.before"
exec 9>>"$DOOR/zorbeln.lck"
flock 9
visit "2026-12-24 20:00:00" locked
exec 9>&-
shown "ZORBELN.LCK is locked by another process"
grep -qF "Paina kirjainta" "$SENT" && fail "visit $VISITS: a game started that the register could not pay for"
pane_has "visit exited with 33" || fail "visit $VISITS: $(screen_text | grep 'visit exited')"
pane_has "ZORBELN.LCK: cannot lock" || fail "visit $VISITS: no sysop line naming the lock file"
cmp -s "$DOOR/zorbeln.usr" "$DOOR/register.before" || fail "visit $VISITS: the register changed"
finish
