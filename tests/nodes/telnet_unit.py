"""Standalone play as the ready set-ups run it: `cmake --install` into a scratch prefix,
the installed door folder passes `zorbelin --check`, and the command line of the
installed systemd service (with its environment) serves a whole game to a telnet peer
over loopback, with the connection on the door's stdin and stdout as socat (like inetd
and systemd's Accept=yes) hands it over.

usage: telnet_unit.py PROGRAM PACKER WORD_LIST SETTINGS BUILD_DIR SOCAT [--light]"""

import os
import select
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import door_harness as h  # noqa: E402

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240


class TelnetCaller:
    """A telnet peer: answers the door's WILL with DO, keeps the rest as what it saw."""

    def __init__(self, port, process):
        self.process = process
        self.sock = None
        end = time.monotonic() + 10
        while self.sock is None:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=1)
            except OSError:
                h.check(time.monotonic() < end and process.poll() is None, "socat never listened")
                time.sleep(0.05)
        self.sock.setblocking(False)
        self.received = bytearray()
        self.negotiated = []
        self.pending = b""
        self.closed = False

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            b = data[i]
            if b != IAC:
                self.received.append(b)
                i += 1
                continue
            if i + 1 >= len(data):
                self.pending = data[i:]
                return
            cmd = data[i + 1]
            if cmd == IAC:
                self.received.append(IAC)
                i += 2
            elif cmd in (WILL, WONT, DO, DONT):
                if i + 2 >= len(data):
                    self.pending = data[i:]
                    return
                self.negotiated.append((cmd, data[i + 2]))
                if cmd == WILL:
                    self.sock.sendall(bytes([IAC, DO, data[i + 2]]))
                i += 3
            elif cmd == SB:
                end = data.find(bytes([IAC, SE]), i)
                if end < 0:
                    self.pending = data[i:]
                    return
                i = end + 2
            else:
                i += 2

    def pump(self, timeout):
        if self.closed:
            time.sleep(timeout)
            return False
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return True
        try:
            data = self.sock.recv(65536)
        except BlockingIOError:
            return True
        except ConnectionResetError:
            data = b""
        if not data:
            self.closed = True
            return False
        self.feed(data)
        return True

    def wait_for(self, predicate, limit=30.0):
        return h.wait_for_received(self, predicate, limit)

    def send(self, data):
        self.sock.sendall(data.replace(b"\xff", b"\xff\xff"))


def service_command(unit_text):
    """ExecStart's words, WorkingDirectory and the Environment= settings of a unit."""
    command, folder, env = None, None, {}
    for line in unit_text.splitlines():
        key, _, value = line.partition("=")
        if key == "ExecStart":
            command = shlex.split(value)
        elif key == "WorkingDirectory":
            folder = value
        elif key == "Environment":
            name, _, setting = value.partition("=")
            env[name] = setting
    h.check(command and folder, "the service names no command or folder")
    return command, folder, env


PLAIN_QUESTION = "Pelataanko tekstiriveinä ruudunlukijalle (K/e) ?".encode("cp437")


def quick_try(installed, base, switches="", question=h.ANSI_QUESTION):
    """scripts/serve-telnet.sh lays out a door folder and answers a telnet caller, with
    the door switches of ZORBELIN_SWITCHES."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "serve-telnet.sh")
    door = os.path.join(base, "quick-try")
    port = h.free_port()
    env = dict(os.environ, ZORBELIN_BIN=installed, ZORBELIN_SWITCHES=switches)
    env.pop("ZORBELIN_LOG", None)
    err_path = os.path.join(base, "quick-try%s.txt" % switches.replace("/", "-"))
    with open(err_path, "wb") as err:
        server = subprocess.Popen([script, str(port), door], env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
    try:
        caller = TelnetCaller(port, server)
        h.check(caller.wait_for(lambda r: question in r), "serve-telnet.sh %s: no %r: %r" %
                (switches, question, bytes(caller.received)))
        caller.sock.close()
        end = time.monotonic() + 20
        while b"end=" not in (h.read_file(err_path) or b"") and time.monotonic() < end:
            time.sleep(0.05)
    finally:
        os.killpg(server.pid, signal.SIGTERM)
        server.wait(timeout=20)
    err = h.read_file(err_path)
    h.check(b"end=carrier_lost" in err, "serve-telnet.sh %s: the hang-up left no log line: %r" % (switches, err))


def test(paths, build_dir, socat):
    h.check(shutil.which(socat) is not None, "socat is not installed (scripts/install-deps.sh)")
    base = tempfile.mkdtemp(prefix="zorbelin-telnet-")
    try:
        prefix = os.path.join(base, "prefix")
        subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        share = os.path.join(prefix, "share", "zorbelin")
        door = os.path.join(base, "door")
        shutil.copytree(os.path.join(share, "door"), door)
        installed = os.path.join(prefix, "bin", "zorbelin")

        check = subprocess.run([installed, "--check"], cwd=door, capture_output=True)
        h.check(check.returncode == 0, "the installed door folder fails the check: %r" % check.stdout)
        h.check(sorted(os.listdir(door)) == ["zorbeln.cfg", "zorbeln.dat", "zorbeln.idx"],
                "the check wrote %r" % os.listdir(door))
        # The installed list and its word table keep the times the table records.
        h.check(b"ok: zorbeln.idx: the word table of zorbeln.dat" in check.stdout,
                "the installed word table is not usable: %r" % check.stdout)

        with open(os.path.join(share, "examples", "zorbelin-telnet@.service")) as f:
            command, folder, unit_env = service_command(f.read())
        with open(os.path.join(share, "examples", "zorbelin-telnet.socket")) as f:
            h.check("Accept=yes" in f.read(), "the socket unit does not start one door per connection")
        h.check(os.path.basename(command[0]) == "zorbelin", "ExecStart runs %r" % command[0])
        # inetd runs the same command line through its wrapper (inetd cannot change folder).
        with open(os.path.join(share, "examples", "zorbelin-inetd.sh")) as f:
            wrapper = f.read()
        h.check(os.access(os.path.join(share, "examples", "zorbelin-inetd.sh"), os.X_OK), "the wrapper is not executable")
        exec_words = [l for l in wrapper.splitlines() if l.startswith("exec ")]
        h.check(len(exec_words) == 1 and shlex.split(exec_words[0])[1:len(command) + 1] == command,
                "the inetd wrapper runs %r, the service %r" % (exec_words, command))
        h.check("cd %s " % folder in wrapper, "the inetd wrapper does not change into %s" % folder)
        command[0] = installed
        runner = os.path.join(base, "one-visit.sh")
        with open(runner, "w") as f:
            f.write("#!/bin/sh\nexec %s\n" % " ".join(shlex.quote(w) for w in command))
        os.chmod(runner, 0o755)

        port = h.free_port()
        env = dict(os.environ)
        env.pop("ZORBELIN_SEQUENCE", None)
        env.update(unit_env)
        env["LD_PRELOAD"] = h.FAKETIME_LIBRARY
        env["FAKETIME"] = "@%s x20" % h.FAKE_START
        env["FAKETIME_NO_CACHE"] = "1"
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
        err_path = os.path.join(base, "stderr.txt")
        with open(err_path, "wb") as err:
            # One connection; nofork: the door itself holds it on stdin and stdout.
            server = subprocess.Popen([socat, "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port,
                                       "EXEC:%s,nofork" % runner], cwd=door, env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        caller = TelnetCaller(port, server)
        try:
            h.check(caller.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question: %r" % bytes(caller.received))
            h.check((WILL, 1) in caller.negotiated and (WILL, 3) in caller.negotiated,
                    "the door did not offer character mode: %r" % caller.negotiated)
            caller.send(b"K")
            h.check(caller.wait_for(lambda r: h.LETTER_PROMPT in r), "no game: %r" % bytes(caller.received[-300:]))
            won, _ = h.play_one_game(caller, 0)
            caller.send(b"e")
            h.check(caller.wait_for(lambda r: h.FAREWELL in r), "no farewell: %r" % bytes(caller.received[-300:]))
            server.wait(timeout=30)
        finally:
            if server.poll() is None:
                server.kill()
                server.wait()
        h.check(server.returncode == 0, "the visit ended with %d: %r" % (server.returncode, h.read_file(err_path)))
        record = h.players_of(h.read_file(os.path.join(door, h.REGISTER)))[b"VIERAS"]
        h.check(record["score"] == (2 if won else 0) and record["games"] == 6, "the register holds %r" % record)
        # The unit leaves the visit log in the door folder, where the README says it is, and
        # the door's stderr (the journal's) holds nothing after a good visit.
        h.check(h.read_file(err_path) == b"", "stderr holds %r" % h.read_file(err_path))
        entries = h.log_entries(h.read_file(os.path.join(door, "zorbeln.log")))
        h.check(len(entries) == 1, "the visit log holds %r" % entries)
        got = {k: entries[0].get(k) for k in ("line", "user", "games", "end", "exit")}
        h.check(got == {"line": "telnet", "user": "VIERAS", "games": "1", "end": "farewell", "exit": "0"},
                "log line %r" % entries[0])
        quick_try(installed, base)
        quick_try(installed, base, "/R", PLAIN_QUESTION)
        print("telnet visit through socat: %s, folder as the unit says it: %s" % ("won" if won else "lost", folder))
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    h.run_main(lambda: test(h.Paths(sys.argv), sys.argv[5], sys.argv[6]))
