"""The BBS side of the node tests: door folders, the player register's bytes, and callers
that reach the real program over a socket named in DOOR32.SYS, the way a BBS with socket
I/O hands its caller to a native door.

Standard library only. Each test script imports this module and exits non-zero on the
first broken check, with a message saying what was seen."""

import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

ESC = b"\x1b"
ANSI_QUESTION = b"Onko sinulla ANSI-tuki (K/e tai Y/n) ?"
LETTER_PROMPT = b"Paina kirjainta"
ANOTHER_GAME = b"Uusi peli (K/e) ? "
LAST_GAME_DONE = "Paina jotakin näppäintä jatkaaksei...".encode("cp437")
WON = b"Pelastuit!"
LOST = b"Kuolit!"
FAREWELL = "Palataan elektroniseen sähköpostijärjestelmään".encode("cp437")
NO_CARRIER = b"Error 1:No carrier detected."

REGISTER = "zorbeln.usr"
REGISTER_SIZE = 64000
RECORDS = 1600
RECORD_SIZE = 40
FILLER_NAME = bytes(range(0xDC, 0xFA))
DOTTED_RULE = bytes([0xFA, 0xF9] * 31 + [0xFA])

# The build finds the clock library once and hands its path to the tests.
FAKETIME_LIBRARY = os.environ.get("ZORBELIN_FAKETIME_LIBRARY", "")
# Every door process starts its clock at this moment, so all visits fall on one day. The
# clock runs SPEED times faster, and the play screen's animation waits shrink with it.
FAKE_START = "2026-12-23 10:00:00"
FAKE_DAY_STAMP = (10000 * 2026 + 100 * 12 + 23) % 65536
YESTERDAY_STAMP = (10000 * 2026 + 100 * 12 + 22) % 65536  # what zorbeln-reg reset-day leaves


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_main(body):
    """Runs a test body; prints the failure and exits 1 when a check breaks."""
    try:
        body()
    except Failure as failure:
        print("FAIL:", failure, flush=True)
        sys.exit(1)
    print("PASS", flush=True)


class Paths:
    """The build's program, packer, word list and the source's settings, from argv, and the
    register tool when one follows them."""

    def __init__(self, argv):
        self.program, self.packer, self.word_list, self.settings = (os.path.abspath(a) for a in argv[1:5])
        self.light = "--light" in argv[5:]
        tools = [os.path.abspath(a) for a in argv[5:] if not a.startswith("--")]
        self.register_tool = tools[0] if tools else None


# --- the register's bytes -------------------------------------------------------------------

def empty_record():
    return bytes([30]) + FILLER_NAME + bytes(9)


def make_record(name, stamp, score, games, old=None):
    base = bytearray(old if old is not None else empty_record())
    base[0] = len(name)
    base[1:1 + len(name)] = name
    base[31:35] = struct.pack("<i", stamp)
    base[35:39] = struct.pack("<i", score)
    base[39] = games
    return bytes(base)


def make_register(players):
    """A register with the given (name, stamp, score, games) in slots 1, 2, ..."""
    data = bytearray(empty_record() * RECORDS)
    for i, (name, stamp, score, games) in enumerate(players):
        data[i * RECORD_SIZE:(i + 1) * RECORD_SIZE] = make_record(name, stamp, score, games)
    return bytes(data)


def parse_record(data, slot):
    rec = data[(slot - 1) * RECORD_SIZE:slot * RECORD_SIZE]
    length = rec[0]
    stamp, score = struct.unpack("<ii", rec[31:39])
    return {"name": bytes(rec[1:1 + min(length, 30)]), "length": length, "stamp": stamp,
            "score": score, "games": rec[39]}


def players_of(data):
    """{name: record} of the slots in use; a name met twice is a fault."""
    found = {}
    for slot in range(1, RECORDS + 1):
        rec = parse_record(data, slot)
        if rec["stamp"] != 0:
            check(rec["name"] not in found, "name %r holds two slots" % rec["name"])
            rec["slot"] = slot
            found[rec["name"]] = rec
    return found


def register_problem(data, most_games, other_stamps=()):
    """Why the bytes are not a whole register of sound records, or None. Day stamps other
    than 1 and the fake day's are faults unless in `other_stamps`."""
    if len(data) != REGISTER_SIZE:
        return "the register holds %d bytes" % len(data)
    for slot in range(1, RECORDS + 1):
        rec = parse_record(data, slot)
        raw = data[(slot - 1) * RECORD_SIZE:slot * RECORD_SIZE]
        if rec["stamp"] == 0:
            if raw != empty_record():
                return "free slot %d is not the empty record" % slot
            continue
        if rec["length"] > 30 or rec["score"] < 0 or rec["games"] > most_games:
            return "slot %d is not a sound record: %r" % (slot, rec)
        if rec["stamp"] not in (1, FAKE_DAY_STAMP) + tuple(other_stamps):
            return "slot %d has day stamp %d" % (slot, rec["stamp"])
    return None


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


# --- the visit log ------------------------------------------------------------------------

def parse_log_line(line):
    """{key: value} of one logfmt line (quoted values unescaped); a line that does not
    parse whole is a fault."""
    fields = {}
    i = 0
    text = line.decode("utf-8")
    while i < len(text):
        eq = text.find("=", i)
        check(eq > i, "not key=value at %d: %r" % (i, line))
        key = text[i:eq]
        check(key.isidentifier(), "bad key %r in %r" % (key, line))
        i = eq + 1
        if text[i:i + 1] == '"':
            value = []
            i += 1
            while text[i] != '"':
                if text[i] == "\\":
                    nxt = text[i + 1]
                    if nxt == "x":
                        value.append(chr(int(text[i + 2:i + 4], 16)))
                        i += 4
                        continue
                    value.append({"n": "\n", "r": "\r", "t": "\t"}.get(nxt, nxt))
                    i += 2
                    continue
                value.append(text[i])
                i += 1
            i += 1
            value = "".join(value)
        else:
            end = text.find(" ", i)
            end = len(text) if end < 0 else end
            value = text[i:end]
            i = end
        check(key not in fields, "key %r twice in %r" % (key, line))
        fields[key] = value
        if i < len(text):
            check(text[i] == " ", "no space after %s in %r" % (key, line))
            i += 1
    return fields


def log_entries(data):
    """The visit log's lines, parsed; every line must end with its newline."""
    check(data is not None, "there is no visit log")
    check(data.endswith(b"\n"), "the visit log does not end with a whole line: %r" % data[-200:])
    return [parse_log_line(line) for line in data[:-1].split(b"\n")]


# --- folders ----------------------------------------------------------------------------------

class DoorFolder:
    """A temporary base folder with the door folder inside it and one folder per node for
    the drop files, as a BBS keeps them."""

    def __init__(self, paths, word_list=None, allowance=None):
        self.base = tempfile.mkdtemp(prefix="zorbelin-nodes-")
        self.dir = os.path.join(self.base, "door")
        os.mkdir(self.dir)
        settings = read_file(paths.settings)
        if allowance is not None:
            lines = settings.split(b"\r\n")
            lines[1] = str(allowance).encode()
            settings = b"\r\n".join(lines)
        self.write("zorbeln.cfg", settings)
        if word_list is None:
            shutil.copy(paths.word_list, os.path.join(self.dir, "zorbeln.dat"))
        else:
            self.write("zorbeln.dat", word_list)
        self.allowance = int(settings.split(b"\r\n")[1])
        names = settings.split(b"\r\n")
        self.ansi_bulletin, self.plain_bulletin = names[3].decode(), names[5].decode()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        return read_file(self.path(name))

    def node_dir(self, node):
        d = os.path.join(self.base, "node%d" % node)
        os.makedirs(d, exist_ok=True)
        return d

    def leftovers(self):
        """Files other than the door's own: what a draw or a save leaves behind only when it
        did not finish (temporary word files, half-written replacements)."""
        own = {"zorbeln.cfg", "zorbeln.dat", "zorbeln.usr", "zorbeln.lck", "zorbeln.log", "register.new",
               self.ansi_bulletin.lower(), self.plain_bulletin.lower()}
        return sorted(n for n in os.listdir(self.dir) if n.lower() not in own)

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


def forget_faketime_memory(pid):
    """The clock library keeps a shared-memory segment and a semaphore named after each
    process and removes them when the process exits; a killed process leaves them, and a
    later process with the same number would then fail to start."""
    for name in ("faketime_shm_%d" % pid, "sem.faketime_sem_%d" % pid):
        try:
            os.unlink(os.path.join("/dev/shm", name))
        except FileNotFoundError:
            pass


def packed_word_list(paths, folder_base, words):
    """A compressed word list holding exactly `words`, made by the build's packer."""
    src = os.path.join(folder_base, "words.txt")
    dat = os.path.join(folder_base, "words.dat")
    with open(src, "wb") as f:
        f.write(b"".join(w + b"\r\n" for w in words))
    subprocess.run([paths.packer, "pack", src, dat], check=True, stdout=subprocess.DEVNULL)
    return read_file(dat)


def unpacked_words(paths, folder_base):
    """The words of the bundled list as a draw returns them (CP437, upper-cased)."""
    out = os.path.join(folder_base, "words-cp437.txt")
    subprocess.run([paths.packer, "unpack", paths.word_list, out], check=True, stdout=subprocess.DEVNULL)
    upper = bytes.maketrans(bytes(range(0x61, 0x7B)) + b"\x84\x86\x94",
                            bytes(range(0x41, 0x5B)) + b"\x8e\x8f\x99")
    return {w.translate(upper) for w in read_file(out).split(b"\r\n") if 2 <= len(w) <= 40}


# --- one door process -----------------------------------------------------------------------

def door32_sys(handle, user, minutes, node):
    lines = [b"2", str(handle).encode(), b"115200", b"Testi-BBS", b"17", user, b"Alias", b"50",
             str(minutes).encode(), b"1", str(node).encode()]
    return b"".join(l + b"\r\n" for l in lines)


def free_port():
    """A loopback port nobody uses now (bound to port 0 and let go for a server the test
    starts to take)."""
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def pump_received(peer, sock, timeout):
    """Adds what `sock` brings within `timeout` seconds to `peer.received`; False (and
    `peer.closed` set) once the door's end has closed."""
    if peer.closed:
        time.sleep(timeout)
        return False
    ready, _, _ = select.select([sock], [], [], timeout)
    if ready:
        try:
            data = sock.recv(65536)
        except (BlockingIOError, InterruptedError):  # a non-blocking socket, woken for nothing
            return True
        except ConnectionResetError:
            data = b""
        if not data:
            peer.closed = True
            return False
        peer.received += data
    return True


def wait_for_received(peer, predicate, limit):
    """Pumps `peer` until `predicate(peer.received)` holds; false when the peer closed
    or `limit` seconds passed first."""
    end = time.monotonic() + limit
    while not predicate(peer.received):
        if time.monotonic() > end or not peer.pump(0.02):
            return predicate(peer.received)
    return True


class DoorVisit:
    """One run of the real program for one caller over a socket pair. The door's end is
    inherited under its own descriptor number, which DOOR32.SYS line 2 names."""

    def __init__(self, paths, folder, node, user, minutes=60, speed=10, extra_env=None, drop_name=None):
        self.caller, door_end = socket.socketpair()
        fd = door_end.fileno()
        drop = os.path.join(folder.node_dir(node), "door32.sys")
        with open(drop, "wb") as f:
            f.write(door32_sys(fd, user, minutes, node))
        check(FAKETIME_LIBRARY, "the test clock library is not known: set ZORBELIN_FAKETIME_LIBRARY (ctest does)")
        env = dict(os.environ)
        env.pop("ZORBELIN_SEQUENCE", None)
        env["LD_PRELOAD"] = FAKETIME_LIBRARY
        env["FAKETIME"] = "@%s x%d" % (FAKE_START, speed)
        env["FAKETIME_NO_CACHE"] = "1"
        # The preloaded clock library comes before the sanitizer runtime.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
        env.pop("ZORBELIN_LOG", None)
        env.update(extra_env or {})
        self.log_path = os.path.join(folder.node_dir(node), "sysop-%d.log" % time.monotonic_ns())
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([paths.program, "/D2", drop_name or drop], cwd=folder.dir, pass_fds=[fd],
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env)
        door_end.close()
        self.received = bytearray()
        self.closed = False
        self.started = time.monotonic()

    def pump(self, timeout):
        """Reads what the door sent within `timeout` seconds; False once its end closed."""
        return pump_received(self, self.caller, timeout)

    def wait_for(self, predicate, limit=30.0):
        return wait_for_received(self, predicate, limit)

    def wait_count(self, text, count, limit=30.0):
        return self.wait_for(lambda r: r.count(text) >= count, limit)

    def send(self, data):
        try:
            self.caller.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def hang_up(self):
        self.caller.close()
        self.closed = True

    def kill(self):
        self.process.send_signal(signal.SIGKILL)

    def finish(self, limit=30.0):
        """Reads until the door ends; its exit code (a signal death as 128 + the signal)."""
        end = time.monotonic() + limit
        while self.process.poll() is None and time.monotonic() < end:
            self.pump(0.02)
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
            raise Failure("the door did not end within %.0f s; last bytes: %r" % (limit, bytes(self.received[-300:])))
        while not self.closed and self.pump(0.01):
            pass
        if not self.closed:
            self.caller.close()
        code = self.process.returncode
        if code < 0:
            forget_faketime_memory(self.process.pid)
        return 128 - code if code < 0 else code

    def sysop_log(self):
        return read_file(self.log_path) or b""


# Letters in the order a caller tries them: common ones first, so most games end soon.
GUESSES = b"AITNESLOKUMVRJHYPDG\x8eB\x99FCWZXQ\x8f"


def play_one_game(visit, game_start):
    """Guesses letters from the first letter prompt after `game_start` (an offset in the
    stream) until the game ends. Returns (won, end offset)."""
    sent = 0
    while True:
        tail = visit.received[game_start:]
        if ANOTHER_GAME in tail or LAST_GAME_DONE in tail:
            won = WON in tail
            check(won != (LOST in tail), "a game ended neither won nor lost, or both: %r" % bytes(tail[-400:]))
            return won, len(visit.received)
        prompts = tail.count(LETTER_PROMPT)
        if prompts > sent:
            check(sent < len(GUESSES), "every letter tried and the game goes on")
            visit.send(GUESSES[sent:sent + 1])
            sent += 1
        if not visit.pump(0.02) and visit.process.poll() is not None:
            raise Failure("the door ended inside a game: %r" % bytes(visit.received[-300:]))


def opening_lines(received):
    """The visit's messages between the ANSI question and the next screen, as text."""
    start = received.find(ANSI_QUESTION) + len(ANSI_QUESTION)
    part = bytes(received[start:]).split(ESC + b"[2J")
    text = part[1] if len(part) > 1 else part[0]
    lines = []
    for line in text.split(b"\r\n"):
        while ESC in line:
            at = line.find(ESC)
            end = at + 2
            while end < len(line) and not (0x40 <= line[end] <= 0x7E):
                end += 1
            line = line[:at] + line[end + 1:]
        if line:
            lines.append(line.decode("cp437"))
    return lines


class Screen:
    """Just enough of an ANSI terminal to read a row back: cursor moves, clear, text."""

    def __init__(self):
        self.cells = [[0x20] * 80 for _ in range(25)]
        self.row = self.col = 0

    def feed(self, data):
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B and i + 1 < len(data) and data[i + 1] == 0x5B:
                j = i + 2
                while j < len(data) and not (0x40 <= data[j] <= 0x7E):
                    j += 1
                params, final = data[i + 2:j].decode(), data[j:j + 1]
                if final == b"H":
                    parts = (params.split(";") + ["1", "1"])[:2]
                    self.row, self.col = int(parts[0] or 1) - 1, int(parts[1] or 1) - 1
                elif final == b"J":
                    self.cells = [[0x20] * 80 for _ in range(25)]
                    self.row = self.col = 0
                i = j + 1
                continue
            if b == 0x0D:
                self.col = 0
            elif b == 0x0A:
                self.row = min(self.row + 1, 24)
            elif b == 0x08:
                self.col = max(self.col - 1, 0)
            elif b >= 0x20:
                if self.col >= 80:
                    self.col = 0
                    self.row = min(self.row + 1, 24)
                self.cells[self.row][self.col] = b
                self.col += 1
            i += 1

    def row_bytes(self, row):
        return bytes(self.cells[row - 1])


def revealed_word(game_bytes):
    """The word of a won game as row 2 shows it at the end: a letter in every other cell."""
    screen = Screen()
    screen.feed(game_bytes[:game_bytes.rfind(WON)])
    row = screen.row_bytes(2).strip(b" ")
    return row[::2]
