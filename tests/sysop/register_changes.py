"""zorbeln-reg's changes as callers and the sysop see them: after every change both
bulletins are what the next visit writes from the same register, zorbeln.log holds one
audit line per player changed with the values before and after, import takes what a
spreadsheet saves and keeps the register it replaces, season keeps the closing season's
bulletins as dated files, and every message names the file the sysop gave.

usage: register_changes.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nodes"))
import door_harness as h  # noqa: E402

TODAY = h.FAKE_DAY_STAMP
PLAYERS = [(b"MATTI", TODAY, 9, 2), (b"KALLE", TODAY, 5, 0), (b"VANHA", 1, 1, 0), (b"NOLLA", TODAY, 0, 0),
           (b"<B>&CO", TODAY, 3, 0)]
PAGE = "best.html"


def tool(paths, folder, *args, expect=0, cwd=None):
    env = dict(os.environ)
    env["LD_PRELOAD"] = h.FAKETIME_LIBRARY
    env["FAKETIME"] = "@" + h.FAKE_START
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
    env.pop("ZORBELIN_LOG", None)
    done = subprocess.run([paths.register_tool] + list(args), cwd=cwd or folder.dir, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    out, err = done.stdout.decode(), done.stderr.decode()
    if expect is not None:
        h.check(done.returncode == expect, "zorbeln-reg %s: exit %d: %s%s" % (" ".join(args), done.returncode, out, err))
    return done.returncode, out, err


def bulletins(folder):
    """Both bulletins and the HTML page, its line with the time it was made left out."""
    page = folder.read(PAGE)
    if page is not None:
        page = b"\n".join(l for l in page.split(b"\n") if b'class="made"' not in l)
    return folder.read(folder.ansi_bulletin), folder.read(folder.plain_bulletin), page


def as_the_next_visit_writes(paths, folder):
    """The bulletins a visit of NOLLA (no games left today, so the register stays as it is)
    writes; the files the tool left are put back afterwards."""
    left = bulletins(folder)
    v = h.DoorVisit(paths, folder, 1, b"Nolla", minutes=60)
    h.check(v.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question")
    v.send(b"K")
    h.check(v.wait_for(lambda r: h.FAREWELL in r), "no farewell: %r" % h.opening_lines(v.received))
    h.check(v.finish() == 0, "the visit failed: %r" % v.sysop_log())
    visit = bulletins(folder)
    folder.write(folder.ansi_bulletin, left[0])
    folder.write(folder.plain_bulletin, left[1])
    return visit


def check_page(folder, ranked):
    """The page reads on a phone, shows the BBS and the ranks, escapes names and says
    when it was made with the zone."""
    page = folder.read(PAGE).decode()
    h.check('<meta name="viewport" content="width=device-width' in page, "no viewport line")
    h.check("<h1>Kissa &lt;&amp;&gt; BBS</h1>" in page and "<B>" not in page, "the BBS name or a name unescaped")
    h.check(not ranked or "   1.    " in page and "&lt;B&gt;&amp;CO" in page, "no ranks or the player <B>&CO: %s" % page[-1500:])
    h.check(re.search(r'class="made">2026-12-23 \d\d:\d\d [+-]\d\d:\d\d<', page), "no time with its zone")


def audit_lines(folder, since):
    data = folder.read("zorbeln.log") or b""
    return [e for e in h.log_entries(data)[since:]] if data else []


def test(argv):
    paths = h.Paths(argv[:6])
    folder = h.DoorFolder(paths)
    settings = folder.read("zorbeln.cfg").rstrip(b"\r\n").split(b"\r\n")[:6]
    settings += [b"", b"", b"", b"", b"HTML page", PAGE.encode(), b"its BBS name", b"Kissa <&> BBS"]
    folder.write("zorbeln.cfg", b"".join(l + b"\r\n" for l in settings))
    try:
        folder.write(h.REGISTER, h.make_register(PLAYERS))
        csv_path = os.path.join(folder.base, "players.csv")
        changes = [
            (["set", "kalle", "--score", "40", "--games", "3"],
             [{"command": "set", "change": "changed", "user": "KALLE", "score_before": "5", "score_after": "40",
               "games_before": "0", "games_after": "3"}]),
            (["rename", "Matti", "Matti M"],
             [{"command": "rename", "change": "changed", "user": "MATTI", "user_after": "MATTI M"}]),
            (["reset-day", "Kalle"],
             [{"command": "reset-day", "user": "KALLE", "day_before": "2026-12-23", "day_after": "2026-12-22"}]),
            (["delete", "VANHA"],
             [{"command": "delete", "change": "removed", "user": "VANHA", "score_before": "1", "score_after": "0",
               "day_before": "new", "day_after": "free"}]),
            (["import", csv_path],
             [{"command": "import", "change": "added", "user": "UUSI", "score_after": "12", "file": csv_path}]),
            (["season"], None),
        ]
        seen_log = 0
        for args, audit in changes:
            if args[0] == "import":
                # As a spreadsheet saves it: a byte-order mark and CR LF line ends.
                _, csv, _ = tool(paths, folder, "export", "--csv")
                rows = csv.replace("\r\n", "\n").rstrip("\n").split("\n") + ['6,"UUSI",12,0,new']
                with open(csv_path, "wb") as f:
                    f.write(b"\xef\xbb\xbf" + "\r\n".join(rows).encode() + b"\r\n")
            before = folder.read(h.REGISTER)
            _, out, _ = tool(paths, folder, *args)
            now = bulletins(folder)
            h.check(None not in now, "%s: no bulletins" % args[0])
            check_page(folder, ranked=args[0] != "season")
            h.check(now == as_the_next_visit_writes(paths, folder),
                    "%s: the bulletins differ from what the next visit writes: %r" % (args[0], now[1]))
            entries = [e for e in audit_lines(folder, seen_log) if e.get("program") == "zorbeln-reg"]
            seen_log = len(h.log_entries(folder.read("zorbeln.log")))
            if audit is not None:
                h.check(len(entries) == len(audit), "%s: audit lines %r" % (args[0], entries))
                for got, want in zip(entries, audit):
                    h.check(all(got.get(k) == v for k, v in want.items()) and got["time"].startswith("2026-12-23T"),
                            "%s: audit line %r, wanted %r" % (args[0], got, want))
            if args[0] == "import":
                backup = [n for n in os.listdir(folder.dir) if n.startswith("zorbeln.usr.before-import-")]
                h.check(len(backup) == 1 and folder.read(backup[0]) == before, "import's backup: %r" % backup)
                h.check(backup[0] in out and entries[0]["backup"] == backup[0], "the backup is not named: %r" % out)
                h.check(b"UUSI" in now[1], "the imported player is not on the bulletin")
            if args[0] == "season":
                scored = [e for e in entries if e.get("score_after") == "0"]
                h.check(len(scored) == 4 and all(e["command"] == "season" for e in entries), "season: %r" % entries)
                for name, old in zip((folder.ansi_bulletin, folder.plain_bulletin), old_bulletins):
                    stem, ext = os.path.splitext(name)
                    dated = "%s-2026-12-23%s" % (stem, ext)
                    h.check(folder.read(dated) == old, "season: %s is not the closing season's list" % dated)
                    h.check(dated in out, "season does not name %s: %r" % (dated, out))
                h.check("Sankareita ei ole".encode("cp437") in now[1], "after the season: %r" % now[1])
                _, out, _ = tool(paths, folder, "top")
                h.check(out == "no player in zorbeln.usr has any points yet\n", "top after the season: %r" % out)
            old_bulletins = now

        # Import into a folder with no register yet creates it; every message names the
        # file given, and a refused row its line, column and why.
        os.mkdir(os.path.join(folder.base, "new"))
        _, out, _ = tool(paths, folder, "-f", "new/players.usr", "import", "players.csv", cwd=folder.base)
        h.check("created" in out and len(h.read_file(os.path.join(folder.base, "new", "players.usr"))) == 64000,
                "import into no register: %r" % out)
        with open(csv_path, "a", encoding="utf-8") as f:
            f.write('7,"TOINEN",lots,0,new\r\n')
        code, _, err = tool(paths, folder, "import", "players.csv", expect=None, cwd=folder.base)
        h.check(code == 1 and err.startswith("zorbeln-reg: players.csv: line 7, column 3 (score): the score"),
                "a refused row: %d %r" % (code, err))
        code, _, err = tool(paths, folder, "-f", "new/missing.usr", "list", expect=None, cwd=folder.base)
        h.check(code == 2 and err.startswith("zorbeln-reg: new/missing.usr:"), "-f names its file: %d %r" % (code, err))

        # In a door folder of another language the season's list is headed in it, as the
        # bulletins are.
        folder.write("best.po", 'msgctxt "best players, first word"\nmsgid "PARHAAT"\nmsgstr "BEST"\n\n'
                     'msgctxt "best players, second word"\nmsgid "PELAAJAT"\nmsgstr "PLAYERS"\n'.encode())
        settings[7] = b"best.po"
        folder.write("zorbeln.cfg", b"".join(l + b"\r\n" for l in settings))
        tool(paths, folder, "set", "kalle", "--score", "7")
        tool(paths, folder, "season")
        kept = folder.read("zorbeln-season-2026-12-23-2.txt") or b""
        h.check(kept.startswith(b"Zorbelin: BEST PLAYERS 2026-12-23 ") and b"KALLE" in kept,
                "the season's list in English: %r" % kept)
        h.check(b"BEST" in folder.read(folder.plain_bulletin), "the bulletin in English: %r" % folder.read(folder.plain_bulletin))
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(sys.argv))
