"""zorbelin --check as a sysop runs it in a door folder that went wrong: a foreign file as
the register gets a summary and its first ten problems, not a line per slot; a lock held by
another process is a warning naming that process, and the visit would still run; a missing
file says how to get it; the hidden sequence is shown only as set, never its value.

usage: check_advice.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG"""

import fcntl
import os
import pwd
import random
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nodes"))
import door_harness as h  # noqa: E402


def check(paths, folder, env=None):
    run_env = dict(os.environ)
    run_env.pop("ZORBELIN_SEQUENCE", None)
    run_env.update(env or {})
    done = subprocess.run([paths.program, "--check"], cwd=folder.dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=run_env, timeout=30)
    return done.returncode, done.stdout.decode().splitlines()


def test(argv):
    paths = h.Paths(argv[:6])
    folder = h.DoorFolder(paths)
    try:
        # 64,000 bytes of something else.
        folder.write(h.REGISTER, random.Random(19).randbytes(h.REGISTER_SIZE))
        code, lines = check(paths, folder)
        register = [l for l in lines if l.startswith("problem: zorbeln.usr: ")]
        h.check(code == 1 and len(lines) < 30, "a foreign register gave %d lines: %r" % (len(lines), lines[:15]))
        h.check(len(register) == 11 and " problems in " in register[0] and " x " in register[0],
                "no summary: %r" % register[:3])
        h.check(all(l.startswith("problem: zorbeln.usr: slot ") for l in register[1:]), "first ten: %r" % register)
        h.check(any(l.startswith("  fix: keep a copy") for l in lines), "no advice for the register: %r" % lines)
        os.unlink(folder.path(h.REGISTER))

        # Another process holds the lock: a warning with its process id; a visit still runs.
        with open(folder.path("zorbeln.lck"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            holder = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(30)"], pass_fds=[lock.fileno()])
        try:
            code, lines = check(paths, folder, {"ZORBELIN_SEQUENCE": "!QWE!"})
        finally:
            holder.kill()
            holder.wait()
        held = [l for l in lines if l.startswith("warning: zorbeln.lck: ")]
        h.check(code == 0 and len(held) == 1, "a held lock: %d %r" % (code, lines))
        # The lock is the open file's, shared by this process and the child it handed it to.
        h.check(("process %d" % os.getpid()) in held[0] or ("process %d" % holder.pid) in held[0],
                "the holder is not named: %r" % held)
        fix = lines[lines.index(held[0]) + 1]
        h.check(fix.endswith("kill %d" % os.getpid()) or fix.endswith("kill %d" % holder.pid), "the fix: %r" % fix)
        h.check("QWE" not in "\n".join(lines) and "ok: ZORBELIN_SEQUENCE: set (the value is not shown)" in lines,
                "the sequence: %r" % [l for l in lines if "SEQUENCE" in l])

        # Run as root, the check says that its "can be written" holds for root and whom
        # to run it as: the folder's owner, or the BBS's user once the folder is theirs.
        _, lines = check(paths, folder)
        as_root = [l for l in lines if l.startswith("note: the check runs as root")]
        h.check(len(as_root) == (1 if os.geteuid() == 0 else 0), "run by uid %d: %r" % (os.geteuid(), as_root))
        if os.geteuid() == 0:
            h.check("(chown -R USER: %s)" % os.path.realpath(folder.dir) in as_root[0], "a root folder: %r" % as_root)
            os.chown(folder.dir, 65534, 65534)
            try:
                _, lines = check(paths, folder)
            finally:
                os.chown(folder.dir, 0, 0)
            owner = pwd.getpwuid(65534).pw_name if 65534 in [p.pw_uid for p in pwd.getpwall()] else "65534"
            h.check(("note: the check runs as root, who may write where the door folder's owner \"%s\" may not: "
                     "run it as the user the BBS runs doors as (sudo -u %s zorbelin --check)" % (owner, owner)) in lines,
                    "a folder of another user: %r" % [l for l in lines if "root" in l])

        # Line 12's HTML page is looked at as the bulletins are: named like a bulletin, a
        # warning; named like the register, the check says what the visit does (stops with
        # exit code 12, the register kept).
        settings = folder.read("zorbeln.cfg")
        register = h.make_register([(b"MATTI", h.FAKE_DAY_STAMP, 4, 2)])
        folder.write(h.REGISTER, register)
        for page, code_wanted, wanted in (
                ("best.html", 0, 'ok: HTML page "best.html": can be written'),
                (folder.ansi_bulletin.upper(), 0, 'warning: HTML page "%s": is also the bulletin "%s"; each visit writes '
                 'one over the other: give each line its own file' % (folder.ansi_bulletin.upper(), folder.ansi_bulletin)),
                ("Zorbeln.Usr", 1, 'problem: HTML page "Zorbeln.Usr": is the player register ZORBELN.USR; a visit '
                 'stops before writing anything (exit code 12)')):
            lines_12 = settings.rstrip(b"\r\n").split(b"\r\n")[:6] + [b""] * 5 + [page.encode(), b"", b"Kissa BBS"]
            folder.write("zorbeln.cfg", b"".join(l + b"\r\n" for l in lines_12))
            code, lines = check(paths, folder)
            h.check(code == code_wanted and wanted in lines and ('HTML page "%s" (line 12)' % page) in lines[0],
                    "line 12 %s: %d %r" % (page, code, lines[:5]))
        v = h.DoorVisit(paths, folder, 1, b"Matti")
        v.wait_for(lambda r: h.ANSI_QUESTION in r, 10)
        v.send(b"K")
        h.check(v.finish() == 12 and folder.read(h.REGISTER) == register, "the visit: %r" % v.sysop_log())
        folder.write("zorbeln.cfg", settings)

        # A missing settings file: what to copy from where.
        os.unlink(folder.path("zorbeln.cfg"))
        code, lines = check(paths, folder)
        at = lines.index("problem: zorbeln.cfg: No such file or directory (a caller's first visit of a day stops there)")
        h.check(code == 1 and lines[at + 1].startswith("  fix: cp ") and lines[at + 1].endswith("/zorbeln.cfg ."),
                "no advice for the settings: %r" % lines)
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(sys.argv))
