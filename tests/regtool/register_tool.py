"""zorbeln-reg on a register the real door wrote: every command reads what the door wrote
and changes only what it says, the door's next visits see the changes, the CSV export
imports back to the same bytes, a failing command leaves the register byte for byte as it
was, and the HTML page shows in a real browser what the door's bulletin shows.

The word list holds one word, so a caller wins with S A U N and loses with five misses.

usage: register_tool.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG CHROMIUM"""

import fcntl
import html.parser
import json
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nodes"))
import door_harness as h  # noqa: E402

WIN, LOSE = b"SAUN", b"XQZYW"
GRANTED = "∙ Sinulle rätkittiin".encode("cp437")
BONUS = "Ensikertalaisbonuksia".encode("cp437")
ADDED = "käyttäjätietokantaan".encode("cp437")
TODAY = "2026-12-23"
YESTERDAY_STAMP = (10000 * 2026 + 100 * 12 + 22) % 65536


class Tool:
    def __init__(self, program, folder):
        self.program, self.folder = program, folder

    def run(self, *args, day=h.FAKE_START, cwd=None, expect=0, stdout=subprocess.PIPE, size_limit=None):
        h.check(h.FAKETIME_LIBRARY, "the test clock library is not known: set ZORBELIN_FAKETIME_LIBRARY (ctest does)")
        env = dict(os.environ)
        env["LD_PRELOAD"] = h.FAKETIME_LIBRARY
        env["FAKETIME"] = "@" + day
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
        done = subprocess.run([self.program] + list(args), cwd=cwd or self.folder.dir, env=env,
                              stdout=stdout, stderr=subprocess.PIPE, timeout=30,
                              preexec_fn=None if size_limit is None else lambda: limit_file_size(size_limit))
        out, err = (done.stdout or b"").decode(), done.stderr.decode()
        if expect is not None:
            h.check(done.returncode == expect, "zorbeln-reg %s: exit %d, wanted %d: %s%s" %
                    (" ".join(args), done.returncode, expect, out, err))
        return done.returncode, out, err


def limit_file_size(size):
    """In the child: a file-size limit with SIGXFSZ as a BBS leaves it (Python ignores it)."""
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)


def visit(paths, folder, name, games):
    """A real visit of `name` playing one game per entry of `games` (WIN or LOSE); returns
    what the caller saw."""
    v = h.DoorVisit(paths, folder, 1, name.encode("cp437"), minutes=60, speed=20)
    h.check(v.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question")
    v.send(b"K")
    for n, letters in enumerate(games):
        at = len(v.received)
        h.check(v.wait_for(lambda r: h.LETTER_PROMPT in r[at:]), "%s: no game %d: %r" % (name, n + 1, h.opening_lines(v.received)))
        for letter in letters:
            at = len(v.received)
            v.send(bytes([letter]))
            h.check(v.wait_for(lambda r: h.ANOTHER_GAME in r[at:] or h.LETTER_PROMPT in r[at:] or
                               h.LAST_GAME_DONE in r[at:]), "%s: the game stopped" % name)
        h.check(v.wait_for(lambda r: h.ANOTHER_GAME in r[at:] or h.LAST_GAME_DONE in r[at:]), "%s: no game end" % name)
        v.send(b"k" if n + 1 < len(games) else b"e")
    if not games:
        v.wait_for(lambda r: h.LETTER_PROMPT in r)
        v.hang_up()
        v.finish()
        return bytes(v.received)
    h.check(v.finish() == 0, "%s: the visit failed: %r" % (name, v.sysop_log()))
    return bytes(v.received)


def records(data):
    return {s: h.parse_record(data, s) for s in range(1, h.RECORDS + 1) if h.parse_record(data, s)["stamp"] != 0}


def slot_bytes(data, slot):
    return data[(slot - 1) * h.RECORD_SIZE:slot * h.RECORD_SIZE]


def changed_slots(before, after):
    return [s for s in range(1, h.RECORDS + 1) if slot_bytes(before, s) != slot_bytes(after, s)]


def utf8(name):
    return name.decode("cp437")


class PageText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.inside, self.text = 0, ""

    def handle_starttag(self, tag, attrs):
        self.inside += tag == "pre"

    def handle_endtag(self, tag):
        self.inside -= tag == "pre"

    def handle_data(self, data):
        if self.inside:
            self.text += data


def png_pixels(data):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG, not interlaced."""
    h.check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            h.check(depth == 8 and colour in (2, 6) and interlace == 0, "PNG kind %d/%d" % (depth, colour))
            step = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, rows, prev, stride = zlib.decompress(idat), [], bytearray(width * step), width * step
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def test_page_in_browser(tool, chromium, folder, bulletin):
    """The page's text is the plain bulletin's, its background black, its rule red."""
    _, page, _ = tool.run("top", "--html")
    page_path = os.path.join(folder.base, "top & <best>.html")
    with open(page_path, "w", encoding="utf-8") as f:
        f.write(page)
    url = "file://" + page_path.replace("%", "%25").replace(" ", "%20").replace("&", "%26").replace("<", "%3C").replace(">", "%3E")
    browser = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
               "--user-data-dir=" + os.path.join(folder.base, "chromium")]
    dom = subprocess.run(browser + ["--dump-dom", url], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=60).stdout.decode()
    text = PageText()
    text.feed(dom)
    shown = text.text.split("\n")
    want = bulletin.decode("cp437").split("\r\n")
    # The page ranks its players in the bulletin's indent.
    ranks = [re.match(r" {0,3}(\d+)\. {4}", line) for line in shown]
    h.check([int(r.group(1)) for r in ranks if r] == list(range(1, 1 + sum(1 for r in ranks if r))) and any(ranks),
            "no ranks on the page: %r" % shown)
    shown = [" " * 9 + line[9:] if rank else line for line, rank in zip(shown, ranks)]
    h.check(shown[:len(want) - 1] == want[:-1], "the page shows %r, the bulletin %r" % (shown, want))
    h.check(re.fullmatch(r"2026-12-23 \d\d:\d\d [+-]\d\d:\d\d", shown[-1]), "no date under the list: %r" % shown[-1])

    shot = os.path.join(folder.base, "page.png")
    subprocess.run(browser + ["--window-size=800,400", "--screenshot=" + shot, url], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    width, height, rows = png_pixels(h.read_file(shot))
    for x, y in ((1, 1), (width - 2, height - 2), (width - 2, 1), (1, height - 2)):
        h.check(rows[y][x] == (0, 0, 0), "the page's background at %d,%d is %r" % (x, y, rows[y][x]))
    red = sum(1 for row in rows for p in row if p[0] > 120 and p[1] < 40 and p[2] < 40)
    h.check(red > 50, "no red dotted rule on the page (%d red pixels)" % red)
    if os.environ.get("ZORBELIN_KEEP_SCREENSHOT"):
        shutil.copy(shot, os.environ["ZORBELIN_KEEP_SCREENSHOT"])


def test(argv):
    paths = h.Paths(argv[:5])
    program, chromium = os.path.abspath(argv[5]), argv[6]
    folder = h.DoorFolder(paths)
    folder.write("zorbeln.dat", h.packed_word_list(paths, folder.base, [b"SAUNA"]))
    tool = Tool(program, folder)
    try:
        # The door writes the register: four callers, scores 4, 2, 0 and 2.
        for name, games in (("Matti Meikäläinen", [WIN, WIN]), ("Åke <Ö> & \"Co\"", [WIN]),
                            ("Häviäjä", [LOSE]), ("Kalle", [LOSE, WIN])):
            visit(paths, folder, name, games)
        written = folder.read(h.REGISTER)
        players = records(written)
        by_name = {utf8(r["name"]): s for s, r in players.items()}
        h.check(len(by_name) == 4, "the door wrote %r" % by_name)

        # list: every used slot with its name, score, games and day, by slot or by score.
        _, out, _ = tool.run("list")
        lines = out.splitlines()[1:]
        h.check([int(l.split()[0]) for l in lines] == sorted(players), "list: %r" % lines)
        for line in lines:
            rec = players[int(line.split()[0])]
            want = [utf8(rec["name"]), str(rec["score"]), str(rec["games"]), TODAY]
            h.check(line[6:36].rstrip() == want[0] and line[36:].split() == want[1:], "list line %r, record %r" % (line, rec))
        _, out, _ = tool.run("list", "--all")
        every = out.splitlines()[1:]
        h.check([int(l.split()[0]) for l in every] == list(range(1, h.RECORDS + 1)) and
                all((l.split()[1] == "free") == (n + 1 not in players) for n, l in enumerate(every)), "list --all")
        _, out, _ = tool.run("list", "--by-score")
        order = [int(l.split()[0]) for l in out.splitlines()[1:]]
        h.check(order == sorted(players, key=lambda s: (-players[s]["score"], -s)), "list --by-score: %r" % order)

        # top ranks as the door's bulletin does.
        bulletin = folder.read(folder.plain_bulletin)
        entries = [l for l in bulletin.split(b"\r\n")[4:] if l.startswith(b"         ")]
        _, out, _ = tool.run("top")
        top = [(l[5:35].rstrip(), l[35:].strip()) for l in out.splitlines()]
        want = [(utf8(e[9:44]).rstrip(), utf8(e[44:])) for e in entries]
        h.check(top == want and len(want) == 3, "top %r, the bulletin %r" % (top, want))
        _, out, _ = tool.run("top", "2")
        h.check(len(out.splitlines()) == 2 and out.splitlines()[0][5:35].rstrip() == want[0][0], "top 2: %r" % out)

        # show finds a player by the door's rules: any case, trailing spaces.
        _, out, _ = tool.run("show", "matti meikäläinen  ")
        h.check(int(out.splitlines()[1].split()[0]) == by_name["MATTI MEIKÄLÄINEN"], "show: %r" % out)

        # export and import: the same bytes back; JSON holds the same players.
        _, csv, _ = tool.run("export", "--csv")
        _, js, _ = tool.run("export", "--json")
        got = {p["slot"]: (p["name"], p["score"], p["games"], p["day_stamp"]) for p in json.loads(js)}
        h.check(got == {s: (utf8(r["name"]), r["score"], r["games"], r["stamp"]) for s, r in players.items()},
                "export --json: %r" % got)
        csv_path = os.path.join(folder.base, "players.csv")
        with open(csv_path, "w", encoding="utf-8") as f:
            f.write(csv)
        folder.write(h.REGISTER, h.make_register([(b"JOKU MUU", 1, 9, 9)]))
        tool.run("import", csv_path)
        h.check(folder.read(h.REGISTER) == written, "import of the export gave other bytes")

        # Failing commands change nothing and leave no file behind.
        bad_csv = os.path.join(folder.base, "bad.csv")
        with open(bad_csv, "w", encoding="utf-8") as f:
            lines = csv.split("\r\n")
            f.write("\r\n".join(lines[:3] + ['9,"UUSI",1,1,eilen'] + lines[3:]))
        later_csv = os.path.join(folder.base, "later.csv")
        with open(later_csv, "w", encoding="utf-8") as f:
            f.write("\r\n".join(lines[:3] + ['9,"UUSI",1,1,2099-01-01'] + lines[3:]))
        entries_before = sorted(os.listdir(folder.dir))
        failing = [
            (["show", "Ei Ole"], "no player \"EI OLE\""),
            (["set", "Ei Ole", "--score", "3"], "no player"),
            (["set", "Kalle", "--score", "-1"], "the score must be"),
            (["set", "Kalle", "--games", "256"], "games left must be"),
            (["rename", "Kalle", "X" * 31], "31 characters"),
            (["rename", "Kalle", "Kalle €"], "\"€\""),
            (["rename", "Kalle", "häviäjä"], "already the player of slot"),
            (["delete", "Kall"], "no player"),
            (["reset-day", "Ei Ole"], "no player"),
            (["import", bad_csv], "line 4, column 5 (day): the day \"eilen\""),
            (["import", later_csv], "slot 9: day stamp"),  # what check would call a problem
            (["import", os.path.join(folder.base, "missing.csv")], "cannot read"),
            (["prune", "--unseen-days", "x"], "--unseen-days takes"),
            (["export", "--xml"], "usage"),
            (["frobnicate"], "usage"),
        ]
        for args, message in failing:
            code, out, err = tool.run(*args, expect=None)
            h.check(code != 0 and message in err, "zorbeln-reg %s: exit %d, %r" % (" ".join(args), code, err))
            h.check(folder.read(h.REGISTER) == written, "zorbeln-reg %s changed the register" % " ".join(args))
        h.check(sorted(os.listdir(folder.dir)) == entries_before, "left behind: %r" % os.listdir(folder.dir))
        # Output that cannot be written is a failure, in one line.
        with open("/dev/full", "wb") as full:
            for args in (["list"], ["top", "--html"], ["export", "--csv"], ["export", "--json"]):
                code, _, err = tool.run(*args, stdout=full, expect=None)
                h.check(code != 0 and err.count("\n") == 1 and "cannot write the output" in err,
                        "zorbeln-reg %s into /dev/full: exit %d, %r" % (" ".join(args), code, err))
        # Past a file-size limit: exit 101 with a line, no temporary register, no season.
        # The export goes into a file the limit cuts short.
        cut = os.path.join(folder.base, "cut.csv")
        with open(cut, "wb") as f:
            code, _, err = tool.run("export", "--csv", stdout=f, size_limit=100, expect=None)
        h.check(code != 0 and "cannot write the output" in err, "export past the limit: %d %r" % (code, err))
        for args in (["season"], ["set", "Kalle", "--score", "5"], ["import", csv_path]):
            code, _, err = tool.run(*args, size_limit=20000, expect=None)
            h.check(code == 101 and err.startswith("zorbeln-reg: ") and err.count("\n") == 1,
                    "zorbeln-reg %s past the limit: exit %d, %r" % (" ".join(args), code, err))
            h.check(folder.read(h.REGISTER) == written, "zorbeln-reg %s past the limit changed it" % " ".join(args))
            h.check(sorted(os.listdir(folder.dir)) == entries_before, "left behind: %r" % os.listdir(folder.dir))
        # Another user than the register's own (root excepted) would take it from the
        # door's user: refused before anything changes, naming whom to run as.
        if os.geteuid() == 0:
            modes = {p: os.stat(p).st_mode for p in (folder.base, folder.dir)}
            for p in modes:
                os.chmod(p, 0o755)
            os.chown(folder.path(h.REGISTER), 1, 1)  # daemon's
            nobody = lambda: os.setuid(65534)
            done = subprocess.run([program, "set", "Kalle", "--score", "5"], cwd=folder.dir, preexec_fn=nobody,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            err = done.stderr.decode()
            h.check(done.returncode == 1 and "run zorbeln-reg as daemon or as root; nothing was changed" in err,
                    "another user: exit %d, %r" % (done.returncode, err))
            h.check(folder.read(h.REGISTER) == written, "another user's set changed the register")
            os.chown(folder.path(h.REGISTER), 0, 0)  # root's: root is the one to run as
            done = subprocess.run([program, "set", "Kalle", "--score", "5"], cwd=folder.dir, preexec_fn=nobody,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            err = done.stderr.decode()
            h.check(done.returncode == 1 and "run zorbeln-reg as root; nothing was changed" in err,
                    "another user, root's register: exit %d, %r" % (done.returncode, err))
            os.chown(folder.path(h.REGISTER), 1, 1)
            # Root keeps the owner, and a visit log it starts is the register owner's too.
            log = folder.path("zorbeln.log")
            if os.path.exists(log):
                os.rename(log, log + ".kept")
            tool.run("set", "Kalle", "--score", "5")
            for name in (h.REGISTER, "zorbeln.log"):
                st = os.stat(folder.path(name))
                h.check((st.st_uid, st.st_gid) == (1, 1), "root's set gave %s to %d:%d" % (name, st.st_uid, st.st_gid))
            os.remove(log)
            if os.path.exists(log + ".kept"):
                os.rename(log + ".kept", log)
            # A register root's import creates is the door folder owner's.
            kept = folder.path(h.REGISTER) + ".kept"
            os.rename(folder.path(h.REGISTER), kept)
            os.chown(folder.dir, 1, 1)
            tool.run("import", csv_path)
            st = os.stat(folder.path(h.REGISTER))
            h.check((st.st_uid, st.st_gid) == (1, 1), "root's import made a register of %d:%d" % (st.st_uid, st.st_gid))
            os.chown(folder.dir, 0, 0)
            os.replace(kept, folder.path(h.REGISTER))
            folder.write(h.REGISTER, written)
            os.chown(folder.path(h.REGISTER), 0, 0)
            for p, mode in modes.items():
                os.chmod(p, mode)
        # A node holding the lock: the tool waits, gives up with the door's code and
        # words the door's line as its own.
        with open(os.path.join(folder.dir, "zorbeln.lck"), "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            code, out, err = tool.run("set", "Kalle", "--score", "1", expect=None)
        h.check(code == 33 and err.startswith("zorbeln-reg: ZORBELN.LCK: cannot lock"), "lock held: %d %r" % (code, err))
        h.check(folder.read(h.REGISTER) == written, "zorbeln-reg set under a held lock changed the register")
        for asked in ("--help", "-h"):
            code, out, err = tool.run(asked)
            h.check(out.startswith("usage: zorbeln-reg") and err == "", "zorbeln-reg %s: %r %r" % (asked, out, err))

        # Changes touch only their record, and the door's next visits see them.
        matti, ake, kalle = by_name["MATTI MEIKÄLÄINEN"], by_name["ÅKE <Ö> & \"CO\""], by_name["KALLE"]
        tool.run("set", "kalle", "--score", "40", "--games", "1")
        after = folder.read(h.REGISTER)
        h.check(changed_slots(written, after) == [kalle], "set changed slots %r" % changed_slots(written, after))
        rec = h.parse_record(after, kalle)
        h.check((rec["score"], rec["games"], rec["stamp"]) == (40, 1, h.FAKE_DAY_STAMP), "set: %r" % rec)

        tool.run("reset-day", "Matti Meikäläinen")
        h.check(h.parse_record(folder.read(h.REGISTER), matti)["stamp"] == YESTERDAY_STAMP, "reset-day")
        seen = visit(paths, folder, "Matti Meikäläinen", [WIN])
        h.check(GRANTED in seen and BONUS not in seen, "after reset-day: %r" % h.opening_lines(seen))
        h.check(h.parse_record(folder.read(h.REGISTER), matti)["score"] == 6, "Matti's win after reset-day")

        tool.run("rename", "Åke <Ö> & \"Co\"", "Uusi <b>Åke & 'Co'")
        seen = visit(paths, folder, "uusi <b>åke & 'co'", [WIN])
        rec = h.parse_record(folder.read(h.REGISTER), ake)
        h.check(ADDED not in seen and rec["name"] == "UUSI <B>ÅKE & 'CO'".encode("cp437") and rec["score"] == 4,
                "the renamed player's visit: %r, %r" % (h.opening_lines(seen), rec))

        # A linked register stays linked.
        target = os.path.join(folder.base, "shared.usr")
        shutil.move(folder.path(h.REGISTER), target)
        os.symlink(target, folder.path(h.REGISTER))
        tool.run("set", "Häviäjä", "--score", "3")
        h.check(os.path.islink(folder.path(h.REGISTER)) and
                h.parse_record(h.read_file(target), by_name["HÄVIÄJÄ"])["score"] == 3, "the link was not kept")
        os.unlink(folder.path(h.REGISTER))
        shutil.move(target, folder.path(h.REGISTER))
        tool.run("set", "Häviäjä", "--score", "0")

        # The bulletin of that visit is made from the register as it is now.
        test_page_in_browser(tool, chromium, folder, folder.read(folder.plain_bulletin))

        tool.run("delete", "KALLE")
        before = folder.read(h.REGISTER)
        h.check(slot_bytes(before, kalle) == h.empty_record(), "delete left %r" % slot_bytes(before, kalle))
        seen = visit(paths, folder, "Kalle", [])
        h.check(ADDED in seen and BONUS in seen, "Kalle after delete: %r" % h.opening_lines(seen))

        # check: sound, then each fault named.
        code, out, _ = tool.run("check")
        h.check(out == "", "check of a sound register: %r" % out)
        spoiled = bytearray(folder.read(h.REGISTER))
        spoiled[(kalle - 1) * 40:kalle * 40] = h.make_record("HÄVIÄJÄ".encode("cp437"), (20271224 % 65536), 0, 0)
        folder.write(h.REGISTER, bytes(spoiled))
        code, out, _ = tool.run("check", expect=1)
        problems = out.splitlines()
        h.check(len(problems) == 2 and "after today" in problems[0] and "also in slot" in problems[1],
                "check: %r" % problems)
        folder.write(h.REGISTER, before)

        # -f: another file and folder; the lock beside it.
        other = os.path.join(folder.base, "copy")
        os.mkdir(other)
        shutil.copy(folder.path(h.REGISTER), os.path.join(other, "backup.usr"))
        tool.run("-f", "copy/backup.usr", "set", "Häviäjä", "--score", "7", cwd=folder.base)
        copy = h.read_file(os.path.join(other, "backup.usr"))
        h.check(changed_slots(before, copy) == [by_name["HÄVIÄJÄ"]] and folder.read(h.REGISTER) == before,
                "-f changed the wrong file")
        h.check(sorted(os.listdir(other)) == ["backup.usr", "zorbeln.lck"], "-f folder: %r" % os.listdir(other))
        tool.run("-f", "copy/backup.usr", "import", "players.csv", cwd=folder.base)  # named from where it started
        h.check(h.read_file(os.path.join(other, "backup.usr")) == written, "-f import")

        # prune: players whose last allowance is more than N days old.
        later = "2027-02-01 12:00:00"  # 40 days after every allowance
        _, out, _ = tool.run("prune", "--unseen-days", "40", day=later)
        h.check(folder.read(h.REGISTER) == before and out.startswith("0 "), "prune 40: %r" % out)
        _, out, _ = tool.run("prune", "--unseen-days", "39", "--dry-run", day=later)
        h.check(folder.read(h.REGISTER) == before and out.count("would remove") == len(records(before)), "dry run: %r" % out)
        _, out, _ = tool.run("prune", "--unseen-days", "39", day=later)
        pruned = folder.read(h.REGISTER)
        h.check(pruned == h.make_register([]), "prune left %r" % records(pruned))
        folder.write(h.REGISTER, before)

        # season: the old list in a dated file, then every score 0.
        _, old_top, _ = tool.run("top")
        tool.run("season")
        season = h.read_file(folder.path("zorbeln-season-2026-12-23.txt")).decode()
        h.check(season.split("\n", 1)[1] == old_top, "season file %r, the list was %r" % (season, old_top))
        after = folder.read(h.REGISTER)
        h.check(all(r["score"] == 0 for r in records(after).values()) and
                changed_slots(before, after) == [s for s, r in records(before).items() if r["score"] > 0],
                "season: %r" % records(after))
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(sys.argv))
