"""The door server: callers from other boards over rlogin, the connection on the door's
stdin and stdout as inetd and systemd's Accept=yes hand it over. A scripted gate sends
what Synchronet's rlogin gate sends (the board's secret as the client user, "[TAG]alias"
as the server user) and plays a whole game; two boards' callers of one alias are two
players; Debian's rlogin client (rsh-redone) plays through a pty; and hostile start-ups
(no NULs, a 1 MB field, a wrong secret, slow bytes, a hang-up halfway) end with one line
to the caller and one log line, and nothing else written in the door folder.

usage: rlogin_service.py PROGRAM PACKER WORD_LIST SETTINGS REGISTER_TOOL [--light]"""

import fcntl
import os
import pty
import select
import shutil
import socket
import struct
import subprocess
import sys
import termios
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import door_harness as h  # noqa: E402

SMALL_WINDOW = b"Ikkunasi on 60x20"


def door_env():
    env = dict(os.environ)
    env.pop("ZORBELIN_SEQUENCE", None)
    env.pop("ZORBELIN_LOG", None)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
    return env


EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def service_words():
    """The door's command line as the example units run it: the systemd service's
    ExecStart, which the inetd wrapper must run too."""
    with open(os.path.join(EXAMPLES, "zorbelin-rlogin@.service")) as f:
        execs = [l.split("=", 1)[1].split() for l in f.read().splitlines() if l.startswith("ExecStart=")]
    with open(os.path.join(EXAMPLES, "zorbelin-rlogin.socket")) as f:
        h.check("Accept=yes" in f.read(), "the socket unit does not start one door per connection")
    with open(os.path.join(EXAMPLES, "zorbelin-rlogin-inetd.sh")) as f:
        wrapped = [l.split()[1:] for l in f.read().splitlines() if l.startswith("exec ")]
    h.check(len(execs) == 1 and len(wrapped) == 1 and wrapped[0][:len(execs[0])] == execs[0],
            "the service runs %r, the inetd wrapper %r" % (execs, wrapped))
    h.check(os.path.basename(execs[0][0]) == "zorbelin", "ExecStart runs %r" % execs[0])
    return execs[0][1:]


class Served:
    """One connection accepted on a loopback port and handed to the door as its stdin and
    stdout, as inetd does; `connect` makes the caller's end (or a real client does)."""

    def __init__(self, paths, folder):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.paths, self.folder = paths, folder
        self.process = None
        self.err_path = os.path.join(folder.base, "stderr-%d.txt" % time.monotonic_ns())

    def start_door(self, limit=10.0):
        ready, _, _ = select.select([self.listener], [], [], limit)
        h.check(ready, "nobody connected to the door server's port")
        conn, _ = self.listener.accept()
        with open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([self.paths.program] + service_words(), cwd=self.folder.dir, stdin=conn,
                                            stdout=conn, stderr=err, env=door_env())
        conn.close()
        self.listener.close()

    def finish(self, limit=30.0):
        try:
            return self.process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise h.Failure("the door did not end within %.0f s" % limit)

    def stderr(self):
        return h.read_file(self.err_path) or b""


class Gate:
    """A board's gate as Synchronet's sends: the start-up, then the caller's bytes raw."""

    def __init__(self, served):
        self.sock = socket.create_connection(("127.0.0.1", served.port), timeout=5)
        served.start_door()
        self.process = served.process
        self.sock.setblocking(False)
        self.received = bytearray()
        self.closed = False

    def pump(self, timeout):
        return h.pump_received(self, self.sock, timeout)

    def wait_for(self, predicate, limit=30.0):
        return h.wait_for_received(self, predicate, limit)

    def send(self, data):
        try:
            self.sock.sendall(data)
        except (BlockingIOError, BrokenPipeError, ConnectionResetError):
            pass

    def read_to_end(self, limit=20.0):
        end = time.monotonic() + limit
        while not self.closed and time.monotonic() < end:
            self.pump(0.05)
        return bytes(self.received)


def startup(secret, server_user, terminal=b"ansi-bbs/115200"):
    return b"\0" + secret + b"\0" + server_user + b"\0" + terminal + b"\0"


def window(columns, rows):
    return b"\xff\xffss" + struct.pack(">HHHH", rows, columns, 0, 0)


def board_add(paths, folder, tag, name, minutes):
    out = subprocess.run([paths.register_tool, "board", "add", tag, name, "--minutes", str(minutes)], cwd=folder.dir,
                         capture_output=True, check=True).stdout
    line = [l for l in out.splitlines() if l.startswith(b"secret of ")]
    h.check(len(line) == 1, "board add printed no secret: %r" % out)
    secret = line[0].split(b": ", 1)[1]
    h.check(secret not in h.read_file(folder.path("zorbeln.brd")), "the boards file holds the secret in the clear")
    return secret


def play_visit(paths, folder, secret, user, small_window=False):
    """A whole visit through the gate: the ANSI question, one game, no second one."""
    served = Served(paths, folder)
    gate = Gate(served)
    gate.send(startup(secret, user))
    if small_window:
        gate.send(window(60, 20))
    h.check(gate.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question: %r" % bytes(gate.received))
    h.check(gate.received.startswith(b"\0"), "the start-up was not answered with a NUL: %r" % bytes(gate.received[:20]))
    gate.send(b"K")
    h.check(gate.wait_for(lambda r: h.LETTER_PROMPT in r), "no game: %r" % bytes(gate.received[-300:]))
    h.check((SMALL_WINDOW in gate.received) == small_window, "the small-window notice: %r" % bytes(gate.received))
    won, _ = h.play_one_game(gate, 0)
    gate.send(b"e")
    h.check(gate.wait_for(lambda r: h.FAREWELL in r), "no farewell: %r" % bytes(gate.received[-300:]))
    code = served.finish()
    h.check(code == 0, "the visit ended with %d: %r" % (code, served.stderr()))
    return won, bytes(gate.received)


def hostile_startups(paths, folder, secret):
    """Each start-up is turned away with one line to the caller and one log line; the
    door folder gains nothing but that line."""
    before = {n: h.read_file(folder.path(n)) for n in os.listdir(folder.dir)}
    log_before = h.read_file(folder.path("zorbeln.log")) or b""
    not_admitted = b"\0Zorbelin: this board is not admitted on this door server.\r\n"
    malformed = b"\0Zorbelin: the connection did not log in properly.\r\n"
    cases = [
        ("no NULs", [b"GET / HTTP/1.0\r\n\r\n"], malformed, "does not begin with a NUL"),
        ("a 1 MB field", [b"\0" + b"x" * (1 << 20)], None, "the client user is longer than 64 bytes"),
        ("a 1 MB alias", [b"\0" + secret + b"\0[SYN]" + b"A" * (1 << 20)], None,
         "the server user is longer than 64 bytes"),
        ("a wrong secret", [startup(b"x" + secret[1:], b"[SYN]Anna")], not_admitted, "the gate's secret is wrong"),
        ("an unknown board", [startup(secret, b"[XYZ]Anna")], not_admitted, "board XYZ is not in zorbeln.brd"),
        ("no tag", [startup(secret, b"Anna")], malformed, "is not \\\"[TAG]alias\\\""),
        ("slow bytes", [b"\0", secret[:3]], b"\0Zorbelin: the connection did not log in in time.\r\n",
         "not complete within 10 seconds"),
        ("a hang-up halfway", [b"\0" + secret + b"\0[SY"], None, "hung up during the start-up"),
    ]
    for name, parts, caller_gets, logged in cases:
        served = Served(paths, folder)
        gate = Gate(served)
        for part in parts:
            gate.send(part)
            if name == "slow bytes":
                time.sleep(1)
        if name == "a hang-up halfway":
            gate.sock.shutdown(socket.SHUT_WR)
        got = gate.read_to_end()
        code = served.finish()
        h.check(code == 0, "%s: exit %d" % (name, code))
        if caller_gets is not None:
            h.check(got == caller_gets, "%s: the caller got %r" % (name, got))
        log = (h.read_file(folder.path("zorbeln.log")) or b"")[len(log_before):]
        entries = h.log_entries(log)
        h.check(len(entries) == 1 and entries[0].get("end") == "refused" and entries[0].get("line") == "rlogin",
                "%s: the log gained %r" % (name, log))
        h.check(logged.encode() in log, "%s: the log line does not say %r: %r" % (name, logged, log))
        h.check(secret not in log and secret not in served.stderr(), "%s: the secret reached a log" % name)
        log_before += log
    after = {n: h.read_file(folder.path(n)) for n in os.listdir(folder.dir)}
    after.pop("zorbeln.log")
    before.pop("zorbeln.log", None)
    h.check(after == before, "a refused start-up changed the door folder: %r" % sorted(set(after) ^ set(before)))


def real_client(paths, folder, light):
    """Debian's rlogin on a pty sized 60x20: its user name is the client user, which the
    board takes as its secret here (board secret --stdin); -l gives "[TAG]alias"."""
    rlogin = shutil.which("rlogin")
    h.check(rlogin is not None, "rlogin is not installed (rsh-redone-client, scripts/install-deps.sh --test)")
    local_user = subprocess.run(["id", "-un"], capture_output=True, check=True).stdout.strip()
    subprocess.run([paths.register_tool, "board", "add", "RSH", "Toinen Lauta"], cwd=folder.dir,
                   capture_output=True, check=True)
    subprocess.run([paths.register_tool, "board", "secret", "RSH", "--stdin"], cwd=folder.dir,
                   input=local_user + b"\n", capture_output=True, check=True)
    served = Served(paths, folder)
    pid, master = pty.fork()
    if pid == 0:
        # The terminal type it sends makes the door speak UTF-8.
        os.execve(rlogin, [rlogin, "-l", "[RSH]Anna", "-p", str(served.port), "127.0.0.1"],
                  dict(os.environ, TERM="xterm-256color"))
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 20, 60, 0, 0))
    try:
        served.start_door()

        class Pty:
            received = bytearray()
            process = served.process

            def pump(self, timeout):
                ready, _, _ = select.select([master], [], [], timeout)
                if ready:
                    try:
                        data = os.read(master, 65536)
                    except OSError:
                        return False
                    if not data:
                        return False
                    self.received += data
                return True

            def send(self, data):
                os.write(master, data)

        caller = Pty()
        h.check(h.wait_for_received(caller, lambda r: h.ANSI_QUESTION in r, 20),
                "rlogin: no ANSI question: %r" % bytes(caller.received))
        caller.send(b"K")
        h.check(h.wait_for_received(caller, lambda r: h.LETTER_PROMPT in r, 20),
                "rlogin: no game: %r" % bytes(caller.received[-300:]))
        h.check(SMALL_WINDOW in caller.received, "rlogin's window size did not reach the door: %r" %
                bytes(caller.received[:600]))
        if not light:
            h.play_one_game(caller, 0)
            caller.send(b"e")
            farewell = h.FAREWELL.decode("cp437").encode("utf-8")
            h.check(h.wait_for_received(caller, lambda r: farewell in r, 30),
                    "rlogin: no farewell in UTF-8: %r" % bytes(caller.received[-300:]))
        else:
            os.kill(pid, 9)
        served.finish()
    finally:
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(master)
    entries = [e for e in h.log_entries(h.read_file(folder.path("zorbeln.log"))) if e.get("board") == "RSH"]
    h.check(len(entries) == 1 and entries[0].get("user") == "[RSH]ANNA", "rlogin: the log holds %r" % entries)


def test(paths):
    h.check(paths.register_tool, "the register tool is not given")
    folder = h.DoorFolder(paths)
    try:
        secret = board_add(paths, folder, "syn", "Kalevan Kaupunki", 45)
        other = board_add(paths, folder, "MYS", "Mystinen Lauta", 30)
        mode = os.stat(folder.path("zorbeln.brd")).st_mode & 0o777
        h.check(mode == 0o600, "the boards file has mode %o" % mode)

        hostile_startups(paths, folder, secret)

        # The service takes its facts from the start-up alone: a switch of a BBS's door
        # command line is refused with its reason before the line is read.
        for extra, said in ((["/T30"], b"takes no /T"), (["/D1", "/C1"], b"takes no /D"),
                            (["Vieras"], b"takes no name or drop file")):
            done = subprocess.run([paths.program, "/Prlogin:0"] + extra, cwd=folder.dir, stdin=subprocess.DEVNULL,
                                  capture_output=True, env=door_env(), timeout=20)
            h.check(done.returncode == 0 and said in done.stderr, "%r: exit %d, %r" % (extra, done.returncode,
                                                                                        done.stderr))

        won, _ = play_visit(paths, folder, secret, b"[SYN]Anna", small_window=True)
        won_other, _ = play_visit(paths, folder, other, b"[mys]Anna")
        players = h.players_of(folder.read(h.REGISTER))
        h.check(b"[SYN]ANNA" in players and b"[MYS]ANNA" in players, "the register holds %r" % list(players))
        h.check(players[b"[SYN]ANNA"]["score"] == (2 if won else 0), "[SYN]ANNA: %r" % players[b"[SYN]ANNA"])
        # The bulletins list players with points, under their tagged names.
        bulletin = folder.read(folder.plain_bulletin)
        for name, scored in ((b"[SYN]ANNA", won), (b"[MYS]ANNA", won_other)):
            h.check((name in bulletin) == scored, "the bulletin and %r: %r" % (name, bulletin))
        entries = h.log_entries(folder.read("zorbeln.log"))[-2:]
        got = [{k: e.get(k) for k in ("line", "board", "user", "end", "minutes_left")} for e in entries]
        h.check(got[0] == {"line": "rlogin", "board": "SYN", "user": "[SYN]ANNA", "end": "farewell",
                           "minutes_left": got[0]["minutes_left"]} and int(got[0]["minutes_left"]) <= 45
                and got[1]["board"] == "MYS", "the visit log holds %r" % got)

        # Per board: the list and the top of one board only.
        listed = subprocess.run([paths.register_tool, "list", "--board", "MYS"], cwd=folder.dir,
                                capture_output=True, check=True).stdout
        h.check(b"[MYS]ANNA" in listed and b"[SYN]" not in listed, "list --board MYS: %r" % listed)
        top = subprocess.run([paths.register_tool, "top", "--board", "syn"], cwd=folder.dir, capture_output=True,
                             check=True).stdout
        h.check((b"[SYN]ANNA" in top) == won and b"[MYS]" not in top, "top --board syn: %r" % top)
        pruned = subprocess.run([paths.register_tool, "prune", "--unseen-days", "0", "--board", "MYS", "--dry-run"],
                                cwd=folder.dir, capture_output=True, check=True).stdout
        h.check(pruned.endswith(b"0 player(s) would be removed\n"), "prune --board MYS: %r" % pruned)

        # A board switched off is turned away.
        subprocess.run([paths.register_tool, "board", "off", "SYN"], cwd=folder.dir, capture_output=True, check=True)
        served = Served(paths, folder)
        gate = Gate(served)
        gate.send(startup(secret, b"[SYN]Anna"))
        h.check(b"not admitted" in gate.read_to_end(), "a board switched off was let in")
        served.finish()

        real_client(paths, folder, paths.light)
        print("rlogin visits: scripted gate (%s), two boards, hostile start-ups, rsh-redone's rlogin" %
              ("won" if won else "lost"))
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(h.Paths(sys.argv)))
