#!/usr/bin/env bash
# How the console ends: a normal end (exit code 0) and Ctrl-C, which plays Ctrl-Break
# ("^C", exit code 255). Either way the terminal modes are restored and the last screen,
# colours included, stays on the normal screen with the cursor below it.
source "$(dirname "$0")/lib.sh"

# key, exit code, row 3 afterwards
while read -r key code row3; do
  start_probe 80 30 tmux-256color
  wait_for "ready"
  tm send-keys -t "$PANE" F1
  wait_for "key 1: 0:59"
  tm send-keys -t "$PANE" "$key"
  wait_for "probe exited with"
  expect_line 1 "Äänestä ░▒▓█ ╔═╗ ☺  |"
  expect_line 3 "$row3"
  expect_line 25 "status line on row 25"
  expect_line 26 "probe exited with $code, modes restored"
  expect_colour 1 1 14 1
  expect_colour 2 11 15 4
  expect_colour 25 1 0 7
  [ "$(tm display -p -t "$PANE" '#{alternate_on}')" = "0" ] || fail "$key: still on the alternate screen"
done <<'ENDS'
q 0 bye
C-c 255 key 1: 0:59 ^C
ENDS
finish
