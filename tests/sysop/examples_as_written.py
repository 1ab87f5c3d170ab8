"""The installed examples tried as written, with only their paths (and the BBS's own
placeholders) put in: Mystic's data line run by a shell from another folder plays, the
inetd wrapper plays over telnet and keeps the door's stderr in its file, the logrotate
file rotates zorbeln.log while the next visit starts a new one, and systemd accepts the
unit files.

usage: examples_as_written.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG SOURCE_DIR"""

import grp
import os
import pwd
import shutil
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nodes"))
import door_harness as h  # noqa: E402


def example(source, name):
    with open(os.path.join(source, "examples", name), encoding="utf-8") as f:
        return f.read()


def visit_on_stdio(command, cwd, env=None):
    """Runs `command` (a shell line) with a socket as its stdin and stdout; the caller
    answers the ANSI question, sees the first game and hangs up. Returns (exit code,
    what the caller got)."""
    caller, door_end = socket.socketpair()
    run_env = dict(os.environ)
    run_env.pop("ZORBELIN_LOG", None)
    run_env.update(env or {})
    door = subprocess.Popen(["sh", "-c", command], cwd=cwd, stdin=door_end, stdout=door_end, stderr=subprocess.PIPE,
                            env=run_env)
    door_end.close()
    got = b""
    caller.settimeout(10)
    end = time.monotonic() + 15
    answered = False
    try:
        while time.monotonic() < end:
            data = caller.recv(4096)
            if not data:
                break
            got += data
            if not answered and h.ANSI_QUESTION in got:
                caller.sendall(b"K")
                answered = True
            if answered and h.LETTER_PROMPT in got:
                break
    except socket.timeout:
        pass
    caller.close()
    _, err = door.communicate(timeout=15)
    return door.returncode, got, err.decode(errors="replace")


def test(argv):
    paths = h.Paths(argv[:6])
    source = os.path.abspath(argv[6])
    folder = h.DoorFolder(paths)
    try:
        # Mystic: the data line as the menu item holds it, %P the node's temporary folder.
        node = folder.node_dir(1) + "/"
        with open(os.path.join(node, "door32.sys"), "wb") as f:
            f.write(h.door32_sys(0, b"Mystic Caller", 30, 1))
        data = [l.split("Data", 1)[1].strip() for l in example(source, "mystic.txt").splitlines()
                if l.strip().startswith("Data")]
        h.check(data, "mystic.txt has no Data line")
        for line in data:
            command = line.replace("/mystic/doors/zorbelin", folder.dir).replace("/usr/local/bin/zorbelin",
                                                                               paths.program).replace("%P", node)
            code, got, err = visit_on_stdio(command, cwd="/")
            h.check(h.LETTER_PROMPT in got, "Mystic's %r: exit %r, the caller got %r, %s" % (line, code, got[-200:], err))

        # inetd: the wrapper with its folder and program put in.
        wrapper = os.path.join(folder.base, "zorbelin-inetd")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write(example(source, "zorbelin-inetd.sh").replace("/var/lib/zorbelin/door", folder.dir)
                    .replace("/usr/local/bin/zorbelin", paths.program))
        os.chmod(wrapper, 0o755)
        code, got, err = visit_on_stdio(wrapper, cwd="/")
        h.check(h.LETTER_PROMPT in got and err == "", "the inetd wrapper: exit %r, %r, stderr %r" % (code, got[-200:], err))
        h.check(folder.read("stderr.log") is not None, "the wrapper kept no stderr.log")
        lines = h.log_entries(folder.read("zorbeln.log"))
        h.check(len(lines) == 2 and lines[-1]["end"] == "carrier_lost", "the visit log: %r" % lines)

        # logrotate: the log renamed away between visits; the next visit starts a new one.
        me = pwd.getpwuid(os.geteuid()).pw_name, grp.getgrgid(os.getegid()).gr_name
        conf = os.path.join(folder.base, "zorbelin.logrotate")
        with open(conf, "w", encoding="utf-8") as f:
            f.write(example(source, "zorbelin.logrotate").replace("/sbbs/xtrn/zorbelin", folder.dir)
                    .replace("su bbs bbs", "su %s %s" % me))
        rotate = shutil.which("logrotate") or "/usr/sbin/logrotate"
        done = subprocess.run([rotate, "-f", "-s", os.path.join(folder.base, "state"), conf],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        h.check(done.returncode == 0 and folder.read("zorbeln.log") is None and folder.read("zorbeln.log.1"),
                "logrotate: %d %r, %r" % (done.returncode, done.stdout, os.listdir(folder.dir)))
        visit_on_stdio(wrapper, cwd="/")
        h.check(len(h.log_entries(folder.read("zorbeln.log"))) == 1 and
                len(h.log_entries(folder.read("zorbeln.log.1"))) == 2, "after the rotation: %r" % os.listdir(folder.dir))

        # systemd reads the units (with the program paths put in) without a complaint.
        units = os.path.join(folder.base, "units")
        os.mkdir(units)
        for name in ("zorbelin-telnet.socket", "zorbelin-telnet@.service", "zorbelin-season.service",
                     "zorbelin-season.timer"):
            with open(os.path.join(units, name), "w", encoding="utf-8") as f:
                f.write(example(source, name).replace("/usr/local/bin/zorbeln-reg", paths.register_tool)
                        .replace("/usr/local/bin/zorbelin", paths.program))
        analyze = shutil.which("systemd-analyze")
        if analyze:
            done = subprocess.run([analyze, "verify", "--man=no"] +
                                  [os.path.join(units, n) for n in ("zorbelin-season.timer", "zorbelin-season.service")],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            h.check(done.returncode == 0 and done.stdout.strip() == b"", "systemd-analyze: %r" % done.stdout)
        cron = [l for l in example(source, "zorbelin-season.cron").splitlines() if l and not l.startswith("#")]
        h.check(len(cron) == 1 and cron[0].split()[:6] == ["5", "0", "1", "*", "*", "bbs"], "the cron line: %r" % cron)
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(sys.argv))
