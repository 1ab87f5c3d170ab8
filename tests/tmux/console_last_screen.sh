#!/usr/bin/env bash
# The last screen printed again on a terminal with an alternate screen, as small as the
# sysop's terminal may be: at 80x25 its first row stays in sight with the status line and
# the shell's next line below; at 60x20 every row is cut to the width, so none wraps onto
# a second line (the 80 digits of row 4, the status line).
source "$(dirname "$0")/lib.sh"

digits=""
for _ in 1 2 3 4 5 6 7 8; do digits="${digits}1234567890"; done

# columns rows
while read -r columns rows; do
  start_probe "$columns" "$rows" tmux-256color
  wait_for "ready"
  tm send-keys -t "$PANE" q
  wait_for "probe exited with"
  expect_line 1 "Äänestä ░▒▓█ ╔═╗ ☺  |"
  expect_line 2 "light red white on red dark grey"
  expect_line 3 "bye"
  expect_line 4 "${digits:0:$columns}"
  expect_line 5 "status line on row 25"
  expect_line 6 "probe exited with 0, modes restored"
  expect_colour 5 1 0 7
  expect_colour 5 21 0 7
done <<'SIZES'
80 25
60 20
SIZES
finish
