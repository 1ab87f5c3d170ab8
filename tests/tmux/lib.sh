# Shared helpers for the terminal tests: a private tmux server per test, bounded waits
# on the pane's text, and the checks' failure report. Sourced by the console_*.sh scripts.
set -u

PROBE="$1"
SOCKET="zb-console-$$-$RANDOM"
CONF="$(mktemp)"
printf 'set -g status off\nset -g history-limit 0\n' >"$CONF"
FAILURES=0

tm() { tmux -L "$SOCKET" -f "$CONF" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -f "$CONF"
}
trap cleanup EXIT

# start_probe COLUMNS ROWS TERM [LOCALE]: runs the probe in a fresh session; once it ends, the pane
# reports its exit code and whether the terminal modes are as before, then stays open.
SESSIONS=0
start_probe() {
  SESSIONS=$((SESSIONS + 1))
  PANE="probe$SESSIONS"
  tm new-session -d -s "$PANE" -x "$1" -y "$2" \
    "env -u LC_ALL -u LC_CTYPE TERM=$3 ${4:-LANG=C.UTF-8} sh -c 'trap : INT; before=\$(stty -g); \"\$0\"; code=\$?; \
       if [ \"\$(stty -g)\" = \"\$before\" ]; then m=restored; else m=changed; fi; \
       echo \"probe exited with \$code, modes \$m\"; exec sleep 600' '$PROBE'"
}

screen_text() { tm capture-pane -p -t "$PANE"; }
screen_colours() { tm capture-pane -p -e -t "$PANE"; }

# wait_for TEXT: up to about ten seconds for TEXT to appear on the pane.
wait_for() {
  for _ in $(seq 200); do
    screen_text 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "FAIL: never appeared: $1"
  echo "--- pane:"
  screen_text
  exit 1
}

line_text() { screen_text | sed -n "$1p" | sed 's/ *$//'; }

# settles_to EXPECTED COMMAND...: up to about ten seconds for COMMAND's output to become
# EXPECTED (a frame may reach the pane in several writes); false if it never does.
settles_to() {
  local expected="$1"
  shift
  for _ in $(seq 200); do
    [ "$("$@" 2>/dev/null)" = "$expected" ] && return 0
    sleep 0.05
  done
  return 1
}

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# expect_line N TEXT: line N (1-based) of the pane is exactly TEXT (trailing blanks dropped).
expect_line() {
  settles_to "$2" line_text "$1" || fail "line $1: expected '$2', got '$(line_text "$1")'"
}

# expect_colour ROW COLUMN FG BG: the cell's PC colours as the pane shows them.
expect_colour() {
  local got
  got="$(screen_colours | python3 "$(dirname "$0")/cell_colour.py" "$1" "$2")"
  [ "$got" = "$3/$4" ] || fail "cell $1,$2: expected colours $3/$4, got $got"
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "--- pane at the end:"
    screen_text
    exit 1
  fi
  exit 0
}
