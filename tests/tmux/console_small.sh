#!/usr/bin/env bash
# A terminal smaller than 80x25 shows the top-left part that fits, without wrapping; the
# keyboard works as ever; grown to 80x25 it shows the whole screen.
source "$(dirname "$0")/lib.sh"

start_probe 60 20 tmux-256color
wait_for "ready"
expect_line 1 "Äänestä ░▒▓█ ╔═╗ ☺  |"
expect_line 4 "123456789012345678901234567890123456789012345678901234567890"
expect_line 5 ""
tm send-keys -t "$PANE" F10
wait_for "key 1: 0:68"
tm resize-window -t "$PANE" -x 80 -y 25
wait_for "status line on row 25"
expect_line 4 "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
expect_line 3 "key 1: 0:68"
finish
