"""zorbeln.cfg as Linux editors save it: with LF-only line ends the set-up check and a real
visit read the allowance and both bulletin names the sysop wrote, exactly as from the same
file in CR LF.

usage: settings_line_ends.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nodes"))
import door_harness as h  # noqa: E402

LINES = [b"Zorbelin settings", b"7", b"ANSI bulletin", b"best.ans", b"Plain bulletin", b"best.asc"]


def check_output(paths, folder):
    done = subprocess.run([paths.program, "--check"], cwd=folder.dir, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=30)
    return done.returncode, [l for l in done.stdout.decode().splitlines() if l.startswith("ok: zorbeln.cfg")]


def test(argv):
    paths = h.Paths(argv[:6])
    folder = h.DoorFolder(paths)
    try:
        seen = {}
        for name, end in (("CR LF", b"\r\n"), ("LF", b"\n")):
            folder.write("zorbeln.cfg", b"".join(l + end for l in LINES))
            seen[name] = check_output(paths, folder)
        want = (0, ['ok: zorbeln.cfg: 7 games a day; ANSI bulletin "best.ans", plain bulletin "best.asc"'])
        h.check(seen["CR LF"] == want, "--check on CR LF: %r" % (seen["CR LF"],))
        h.check(seen["LF"] == want, "--check on LF-only lines: %r" % (seen["LF"],))

        # A newcomer's visit under the LF-only file gets 7 games; after a lost game both
        # bulletins stand under the names of lines 4 and 6.
        v = h.DoorVisit(paths, folder, 1, b"Linux Sysop", minutes=60, speed=20)
        h.check(v.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question")
        v.send(b"K")
        h.check(v.wait_for(lambda r: h.LETTER_PROMPT in r), "no game: %r" % h.opening_lines(v.received))
        granted = "Sinulle rätkittiin 7 peliä.".encode("cp437")
        h.check(granted in v.received, "the allowance: %r" % h.opening_lines(v.received))
        h.play_one_game(v, 0)
        v.send(b"e")
        h.check(v.finish() == 0, "the visit failed: %r" % v.sysop_log())
        for bulletin in ("best.ans", "best.asc"):
            text = folder.read(bulletin)
            h.check(text is not None and b"PARHAAT" in text, "%s after the visit: %r" % (bulletin, text))
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(sys.argv))
