# Reads `tmux capture-pane -p -e` output and prints the PC colours "FG/BG" of one cell
# (row and column 1-based), whatever SGR form the pane used: bright foregrounds as 90-97,
# as bold 30-37, or as 256-colour indexes below 16.
import re
import sys

ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def colours(line, column):
    fg, bg, bold, bright = 7, 0, False, False
    cells = 0
    pos = 0
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(2) is not None:
            cells += 1
            if cells == column:
                return (ANSI_TO_PC[fg] + (8 if bold or bright else 0)), ANSI_TO_PC[bg]
            continue
        params = [int(p) if p else 0 for p in m.group(1).split(";")]
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0:
                fg, bg, bold, bright = 7, 0, False, False
            elif p == 1:
                bold = True
            elif p == 22:
                bold = False
            elif 30 <= p <= 37:
                fg, bright = p - 30, False
            elif p == 39:
                fg, bright = 7, False
            elif 40 <= p <= 47:
                bg = p - 40
            elif p == 49:
                bg = 0
            elif 90 <= p <= 97:
                fg, bright = p - 90, True
            elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                n = params[i + 2]
                if p == 38:
                    fg, bright = n % 8, n >= 8
                else:
                    bg = n % 8
                i += 2
            i += 1
    return None


row, column = int(sys.argv[1]), int(sys.argv[2])
lines = sys.stdin.read().split("\n")
result = colours(lines[row - 1], column) if row <= len(lines) else None
print("none" if result is None else "%d/%d" % result)
