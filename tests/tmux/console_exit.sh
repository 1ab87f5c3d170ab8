#!/usr/bin/env bash
# How the console ends: a normal end (exit code 0), Ctrl-C, which plays Ctrl-Break ("^C",
# exit code 255), and SIGTERM from the BBS (143). Each way the terminal modes are restored
# and the last screen, colours included, stays on the normal screen with the cursor below.
source "$(dirname "$0")/lib.sh"

# terminal type (linux: no alternate screen), key (or signal:NAME sent to the probe),
# exit code, row of the status line afterwards, row 3 afterwards
while read -r term key code status_row row3; do
  start_probe 80 30 "$term"
  wait_for "ready"
  tm send-keys -t "$PANE" F1
  wait_for "key 1: 0:59"
  if [ "${key#signal:}" != "$key" ]; then
    probe_pid="$(ps -o pid= --ppid "$(tm display -p -t "$PANE" '#{pane_pid}')" | tr -d ' ')"
    kill -s "${key#signal:}" "$probe_pid"
  else
    tm send-keys -t "$PANE" "$key"
  fi
  wait_for "probe exited with"
  expect_line 1 "Äänestä ░▒▓█ ╔═╗ ☺  |"
  expect_line 3 "$row3"
  expect_line "$status_row" "status line on row 25"
  expect_line $((status_row + 1)) "probe exited with $code, modes restored"
  expect_colour 1 1 14 1
  expect_colour 2 11 15 4
  expect_colour "$status_row" 1 0 7
  [ "$(tm display -p -t "$PANE" '#{alternate_on}')" = "0" ] || fail "$term $key: still on the alternate screen"
done <<'ENDS'
tmux-256color q 0 5 bye
tmux-256color C-c 255 5 key 1: 0:59 ^C
screen signal:TERM 143 5 key 1: 0:59
linux q 0 25 bye
linux C-c 255 25 key 1: 0:59 ^C
ENDS

# A terminal that cannot place the cursor gets no display at all (the probe then stops).
start_probe 80 30 dumb
wait_for "probe exited with"
expect_line 1 "console_probe: no terminal"
expect_line 2 "probe exited with 2, modes restored"
finish
