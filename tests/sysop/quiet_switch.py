"""/Q as a BBS that takes the caller over a socket runs the door: the door sits on a pty
nobody reads (ENiGMA's socket mode) and connects to the BBS's port for the caller. Without
/Q it draws the sysop display on that pty; with /Q the pty gets nothing of the screen,
while the caller on the socket plays the same.

usage: quiet_switch.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG"""

import os
import pty
import select
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nodes"))
import door_harness as h  # noqa: E402


def run(paths, folder, quiet):
    """Starts the door on a pty with the caller on a loopback socket; returns (what the
    pty showed, what the caller got) once the caller has seen the ANSI question."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    args = [paths.program, "/D1", "/C1", "/T30", "/Ptcp:127.0.0.1:%d" % port] + (["/Q"] if quiet else []) + ["Matti"]
    master, slave = pty.openpty()
    env = dict(os.environ, TERM="xterm")
    door = subprocess.Popen(args, cwd=folder.dir, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env,
                            start_new_session=True)
    os.close(slave)
    listener.settimeout(10)
    caller, _ = listener.accept()
    listener.close()
    shown, got = b"", b""
    end = time.monotonic() + 10
    while h.ANSI_QUESTION not in got and time.monotonic() < end:
        ready, _, _ = select.select([master, caller], [], [], 0.1)
        if caller in ready:
            got += caller.recv(4096)
        if master in ready:
            try:
                shown += os.read(master, 4096)
            except OSError:
                break
    # A moment more for the display to draw what it would.
    end = time.monotonic() + 0.3
    while time.monotonic() < end:
        if master in select.select([master], [], [], 0.05)[0]:
            try:
                shown += os.read(master, 4096)
            except OSError:
                break
    caller.close()
    door.wait(timeout=10)
    os.close(master)
    return shown, got


def test(argv):
    paths = h.Paths(argv[:6])
    folder = h.DoorFolder(paths)
    try:
        shown, got = run(paths, folder, quiet=False)
        h.check(h.ANSI_QUESTION in got, "the caller got no question: %r" % got[-200:])
        h.check(h.ANSI_QUESTION in shown, "without /Q the pty shows no sysop display: %r" % shown[-300:])
        shown, got = run(paths, folder, quiet=True)
        h.check(h.ANSI_QUESTION in got, "with /Q the caller got no question: %r" % got[-200:])
        h.check(h.ANSI_QUESTION not in shown and b"\x1b[" not in shown, "with /Q the pty shows %r" % shown[-300:])
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(sys.argv))
