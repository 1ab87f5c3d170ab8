#!/usr/bin/env bash
# The console's cells on a real terminal: CP437 glyphs, the PC colours with 16 colours and
# with 8 (bright as bold), byte 00 as a blank, row 25, and the cursor; the glyphs also
# where the environment's locale is not UTF-8.
source "$(dirname "$0")/lib.sh"

while read -r term locale; do
  start_probe 80 25 "$term" "$locale"
  wait_for "ready"
  expect_line 1 "Äänestä ░▒▓█ ╔═╗ ☺  |"
  expect_line 2 "light red white on red dark grey"
  expect_line 3 "ready"
  expect_line 4 "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
  expect_line 25 "status line on row 25"
  # row column foreground background
  while read -r row column fg bg; do
    expect_colour "$row" "$column" "$fg" "$bg"
  done <<'CELLS'
1 1 14 1
1 18 14 1
2 1 12 0
2 11 15 4
2 22 15 4
2 24 8 0
3 1 7 0
25 1 0 7
CELLS
  settles_to "5,2" tm display -p -t "$PANE" '#{cursor_x},#{cursor_y}' ||
    fail "$term: cursor at $(tm display -p -t "$PANE" '#{cursor_x},#{cursor_y}'), expected after 'ready' on row 3"
done <<'TERMINALS'
tmux-256color LANG=C.UTF-8
screen LANG=C.UTF-8
tmux-256color LC_ALL=C
TERMINALS
finish
