#!/usr/bin/env bash
# Keys typed on the sysop's terminal arrive as PC key codes: extended keys as 0 and their
# scan code, Enter 13, Backspace 8, a lone Esc 27, UTF-8 letters as their CP437 byte.
source "$(dirname "$0")/lib.sh"

start_probe 80 25 tmux-256color
wait_for "ready"
count=0
# tmux key (literal when prefixed with "-l "), expected code
while read -r key expected; do
  count=$((count + 1))
  if [ "${key#lit:}" != "$key" ]; then
    tm send-keys -t "$PANE" -l "${key#lit:}"
  else
    tm send-keys -t "$PANE" "$key"
  fi
  settles_to "key $count: $expected" line_text 3 || fail "$key: expected 'key $count: $expected', got '$(line_text 3)'"
done <<'KEYS'
F1 0:59
F2 0:60
F4 0:62
F5 0:63
F9 0:67
F10 0:68
F11 0:133
F12 0:134
S-F1 0:84
S-F10 0:93
C-F1 0:94
M-F1 0:104
S-F12 0:136
Up 0:72
Down 0:80
Left 0:75
Right 0:77
Home 0:71
End 0:79
PPage 0:73
NPage 0:81
IC 0:82
DC 0:83
C-Left 0:115
C-Right 0:116
C-Home 0:119
C-PPage 0:132
BTab 0:15
Enter 13
BSpace 8
C-h 8
Escape 27
lit:x 120
Escape 27
Escape 27
lit:ä 132
lit:ö 148
lit:å 134
lit:Ä 142
lit:Ö 153
lit:Å 143
lit:é 130
KEYS
finish
