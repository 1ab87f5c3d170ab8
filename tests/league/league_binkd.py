"""Three boards on this machine in one league, with binkd as the mailer between them: a
hub (1:1/1) and two members (1:1/2, 1:1/3), each with its door folder, its outbound and
its secure inbound, and binkd configured from the examples' hub and member files. The
hub's binkd listens on a loopback port; the members' binkd poll it (binkd -p) with
session passwords. After a visit on each board, export, polls and import,
every board's league bulletin lists the players of all three. Then hostile files travel
to a member through the mailer: a packet with one byte changed, an older packet replayed,
a packet of a board outside the league, a packet the hub signed in a member's name and a
10 MB file; each is refused, moved aside and logged, and the member's table stays byte
for byte. Last, a transfer cut by killing binkd mid-session leaves nothing an import
reads; the next session finishes it.

usage: league_binkd.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG BINKD"""

import os
import re
import signal
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "nodes"))
sys.path.insert(0, os.path.join(here, "..", "regtool"))
import door_harness as h  # noqa: E402
import register_tool as rt  # noqa: E402

LEAGUE = "Testiliiga"
EXAMPLES = os.path.join(here, "..", "..", "examples")
PASSWORDS = {"1:1/2": "kellari-salasana", "1:1/3": "sauna-salasana"}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def stem(address):
    net, node = (int(x) for x in address.split(":")[1].split("/"))
    return "%04x%04x" % (net, node)


class Board:
    def __init__(self, paths, tool_program, address, name):
        self.address, self.name = address, name
        self.folder = h.DoorFolder(paths)
        self.folder.write("zorbeln.dat", h.packed_word_list(paths, self.folder.base, [b"SAUNA"]))
        self.tool = rt.Tool(tool_program, self.folder)
        self.base = self.folder.base
        self.outbound = os.path.join(self.base, "outb")
        self.inbound = os.path.join(self.base, "inb")
        for d in (self.outbound, self.inbound, os.path.join(self.base, "insecure")):
            os.mkdir(d)
        self.config = os.path.join(self.base, "binkd.cfg")
        self.public_line = None

    def write_binkd_config(self, hub, port, rate=None):
        """The example configuration for a hub or a member, with this machine's folders,
        addresses, the loopback port and the passwords put in."""
        listen = self is hub
        bw = " -bw %s" % rate if rate else ""
        changes = {
            "domain fidonet /var/spool/ftn/outb 2": "domain fidonet %s 1" % self.outbound,
            "inbound /var/spool/ftn/inb": "inbound " + self.inbound,
            "/var/spool/ftn/insecure": os.path.join(self.base, "insecure"),
            "/var/log/binkd/binkd.log": os.path.join(self.base, "binkd.log"),
            "/run/binkd/binkd.pid": os.path.join(self.base, "binkd.pid"),
            "sysname \"%s\"" % ("Keskus BBS" if listen else "Kellari BBS"): "sysname \"%s\"" % self.name,
        }
        if listen:
            changes.update({
                "address 2:250/1@fidonet": "address %s@fidonet" % self.address,
                "iport 24554": "iport %d\nbindaddr 127.0.0.1" % port,
                "oport 24554": "oport %d" % port,
                "node 2:250/2@fidonet - KELLARI-PASSWORD": "node 1:1/2@fidonet - " + PASSWORDS["1:1/2"],
                "node 2:250/3@fidonet - SAUNA-PASSWORD": "node 1:1/3@fidonet - " + PASSWORDS["1:1/3"],
            })
        else:
            changes.update({
                "address 2:250/2@fidonet": "address %s@fidonet" % self.address,
                "node 2:250/1@fidonet hub.example.org:24554 KELLARI-PASSWORD":
                    "node %s@fidonet%s 127.0.0.1:%d %s" % (hub.address, bw, port, PASSWORDS[self.address]),
            })
        text = read(os.path.join(EXAMPLES, "binkd-hub.conf" if listen else "binkd-member.conf")).decode()
        for old, new in changes.items():
            h.check(old in text, "the example binkd configuration has no %r" % old)
            text = text.replace(old, new)
        with open(self.config, "w") as f:
            f.write(text)

    def write_league_file(self, boards, hub):
        lines = ["league " + LEAGUE, "hub " + hub.address] + ["member " + b.public_line for b in boards]
        lines += ["outbound " + self.outbound, "inbound " + self.inbound]
        self.folder.write("zorbeln.league", ("\n".join(lines) + "\n").encode())

    def league(self, *args, expect=0):
        return self.tool.run("league", *args, expect=expect)

    def table(self):
        return self.folder.read("zorbeln-league.tbl")

    def poll(self, binkd, hub, limit=20):
        done = subprocess.run([binkd, "-p", "-P", hub.address, self.config], cwd=self.base,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=limit)
        h.check(done.returncode == 0, "binkd poll of %s: %d %s" % (self.address, done.returncode, done.stderr))


def packets_of(table):
    """The packets a table file holds, by (board, season)."""
    lines = table.split(b"\n", 2)
    h.check(lines[0] == b"ZORBELIN-LEAGUE-TABLE 1", "not a table: %r" % table[:40])
    rest, found = lines[2], {}
    while rest:
        head, rest = rest.split(b"\n", 1)
        size = int(head.split()[1])
        packet, rest = rest[:size], rest[size:]
        board = re.search(rb"^board (\S+)$", packet, re.M).group(1).decode()
        season = int(re.search(rb"^season (\d+)$", packet, re.M).group(1))
        found[(board, season)] = packet
    return found


def bulletin_text(board):
    return board.folder.read("zorbeln-league.asc").decode("cp437")


def wait_until(predicate, limit, what):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if predicate():
            return
        time.sleep(0.05)
    raise h.Failure("waited %gs for %s" % (limit, what))


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def attach(sender, to, path):
    """A file attach written by hand, as a sysop's tools would."""
    with open(os.path.join(sender.outbound, stem(to.address) + ".flo"), "a") as f:
        f.write("^" + path + "\n")


def test(argv):
    paths = h.Paths(argv[:5])
    tool_program, binkd = os.path.abspath(argv[5]), argv[6]
    hub = Board(paths, tool_program, "1:1/1", "Keskus BBS")
    cellar = Board(paths, tool_program, "1:1/2", "Kellari BBS")
    sauna = Board(paths, tool_program, "1:1/3", "Sauna BBS")
    boards = [hub, cellar, sauna]
    extra = []
    server = None
    try:
        for board, player, games in ((hub, "Hannu Hubi", [rt.WIN, rt.WIN]), (cellar, "Kaisa Kellari", [rt.WIN]),
                                     (sauna, "Saku Sauna", [rt.WIN, rt.WIN, rt.WIN])):
            rt.visit(paths, board.folder, player, games)

        # init: the key kept at mode 0600 and never shown; the last line is the public line.
        for board in boards:
            _, out, err = board.league("init", board.address, board.name)
            board.public_line = out.splitlines()[-1]
            h.check(board.public_line.startswith(board.address + " ") and board.public_line.endswith(" " + board.name),
                    "init's last line: %r" % out)
            secret = re.search(rb"^secret ([0-9a-f]{128})$", board.folder.read("zorbeln.key"), re.M).group(1).decode()
            h.check(secret not in out + err and secret[:32] not in out + err, "init showed the secret key")
            h.check(os.stat(board.folder.path("zorbeln.key")).st_mode & 0o777 == 0o600, "zorbeln.key is not 0600")
            board.league("init", board.address, board.name, expect=1)
        for board in boards:
            board.write_league_file(boards, hub)

        port = h.free_port()
        for board in boards:
            board.write_binkd_config(hub, port)
        server = subprocess.Popen([binkd, "-s", hub.config], cwd=hub.base, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(lambda: listening(port), 10, "the hub's binkd to listen")

        # Each board exports; the members poll the hub, which takes theirs and gives its own.
        for board in boards:
            board.league("export")
        h.check(os.path.exists(os.path.join(cellar.outbound, stem(hub.address) + ".flo")), "no attach for the hub")
        for member in (cellar, sauna):
            member.poll(binkd, hub)
        _, out, _ = hub.league("import")
        h.check(out.startswith("2 accepted, 0 refused") and out.count("passed on ") == 2, "hub import: %r" % out)
        for member in (cellar, sauna):
            member.poll(binkd, hub)
            _, out, _ = member.league("import")
            h.check(out.startswith("2 accepted, 0 refused"), "%s import: %r" % (member.address, out))
        for board in boards:
            text = bulletin_text(board)
            for name in ("HANNU HUBI", "KAISA KELLARI", "SAKU SAUNA", "Keskus BBS", "Kellari BBS", "Sauna BBS"):
                h.check(name in text, "%s's league bulletin lacks %s:\n%s" % (board.address, name, text))
            h.check(text.index("SAKU SAUNA") < text.index("HANNU HUBI") < text.index("KAISA KELLARI"),
                    "players out of order:\n" + text)
            h.check(b"\x1b[" in board.folder.read("zorbeln-league.ans"), "no ANSI league bulletin")
            h.check(b"KAISA KELLARI" in board.folder.read("zorbeln-league.html"), "no league page")
            h.check(sorted(packets_of(board.table())) == [("1:1/1", 1), ("1:1/2", 1), ("1:1/3", 1)],
                    "%s's table: %r" % (board.address, sorted(packets_of(board.table()))))
        # The hub passed the members' packets on as they were signed.
        h.check(packets_of(cellar.table())[("1:1/3", 1)] == packets_of(sauna.table())[("1:1/3", 1)], "relay changed")

        # A newer packet of the sauna reaches the cellar through the hub; its older one is kept for a replay.
        older = packets_of(cellar.table())[("1:1/3", 1)]
        sauna.league("export")
        sauna.poll(binkd, hub)
        hub.league("import")
        cellar.poll(binkd, hub)
        _, out, _ = cellar.league("import")
        h.check(out.startswith("1 accepted"), "newer packet: %r" % out)
        held = packets_of(cellar.table())[("1:1/3", 1)]
        h.check(held != older, "the newer packet was not taken")

        # Hostile files, sent to the cellar through the hub's binkd.
        changed = bytearray(held)
        at = held.index(b"player ") + len(b"player ")
        changed[at] = ord("9") if changed[at] != ord("9") else ord("8")
        stranger = Board(paths, tool_program, "1:1/9", "Vieras BBS")
        forger = Board(paths, tool_program, "1:1/3", "Sauna BBS")
        extra += [stranger, forger]
        _, out, _ = stranger.league("init", stranger.address, stranger.name)
        stranger.public_line = out.splitlines()[-1]
        stranger.folder.write("zorbeln.usr", sauna.folder.read("zorbeln.usr"))
        stranger.write_league_file([stranger, hub], stranger)
        # The hub's key under the sauna's address: a packet in the sauna's name signed by the hub.
        key = hub.folder.read("zorbeln.key").replace(b"address 1:1/1", b"address 1:1/3")
        forger.folder.write("zorbeln.key", key)
        os.chmod(forger.folder.path("zorbeln.key"), 0o600)
        hub_key = hub.public_line.split()[1]
        forger.public_line = "1:1/3 %s Sauna BBS" % hub_key
        forger.folder.write("zorbeln.usr", sauna.folder.read("zorbeln.usr"))
        forger.write_league_file([forger, cellar], forger)
        spool = os.path.join(hub.base, "hostile")
        os.mkdir(spool)
        hostile = {"zorbeln-1-1-3-1.zlp": bytes(changed), "zorbeln-1-1-3-2.zlp": older}
        for board in (stranger, forger):
            board.league("export")
            flo = os.path.join(board.outbound, stem(cellar.address if board is forger else hub.address) + ".flo")
            sent = read(flo).decode().strip()[1:]
            hostile["forged-" + os.path.basename(sent) if board is forger else os.path.basename(sent)] = read(sent)
        hostile["zorbeln-1-1-3-9.zlp"] = os.urandom(10 << 20)
        for name, data in hostile.items():
            with open(os.path.join(spool, name), "wb") as f:
                f.write(data)
            attach(hub, cellar, os.path.join(spool, name))
        table_before = cellar.table()
        bulletin_before = cellar.folder.read("zorbeln-league.asc")
        cellar.poll(binkd, hub, limit=60)
        _, out, err = cellar.league("import", expect=1)
        h.check(out.startswith("0 accepted, 5 refused"), "hostile import: %r %r" % (out, err))
        log = cellar.folder.read("zorbeln.log").decode()
        reasons = {
            "zorbeln-1-1-3-1.zlp": "not signed by the key of board 1:1/3",
            "zorbeln-1-1-3-2.zlp": "is not newer than",
            "zorbeln-1-1-9-": "board 1:1/9 is no member of the league",
            "forged-zorbeln-1-1-3-": "not signed by the key of board 1:1/3",
            "zorbeln-1-1-3-9.zlp": "larger than 16384 bytes",
        }
        refused = os.listdir(os.path.join(cellar.inbound, "zorbeln-refused"))
        for prefix, why in reasons.items():
            name = [n for n in hostile if n.startswith(prefix)][0]
            h.check(name in refused, "%s was not moved aside: %r" % (name, refused))
            h.check(read(os.path.join(cellar.inbound, "zorbeln-refused", name)) == hostile[name],
                    "%s changed when moved aside" % name)
            line = [l for l in log.splitlines() if "event=league_refused" in l and 'file="%s"' % name in l]
            h.check(len(line) == 1 and why in line[0], "log for %s: %r" % (name, line))
            h.check(name in err and why in err, "the import did not say why %s was refused: %r" % (name, err))
        h.check(cellar.table() == table_before, "a refused packet changed the table")
        h.check(cellar.folder.read("zorbeln-league.asc") == bulletin_before, "a refused packet changed the bulletin")

        # A session cut by killing the cellar's binkd while a file is coming: nothing is read half.
        big = os.path.join(spool, "zorbeln-1-1-3-10.zlp")
        with open(big, "wb") as f:
            f.write(b"ZORBELIN-LEAGUE 1\n" + os.urandom(3 << 20))
        big_size = os.path.getsize(big)
        attach(hub, cellar, big)
        cellar.write_binkd_config(hub, port, rate="200k")
        client = subprocess.Popen([binkd, "-p", "-P", hub.address, cellar.config], cwd=cellar.base,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            def partly_received():
                parts = [n for n in os.listdir(cellar.inbound) if n.endswith(".dt")]
                return parts and 0 < os.path.getsize(os.path.join(cellar.inbound, parts[0])) < big_size
            wait_until(partly_received, 20, "a partial file in the inbound")
            os.killpg(client.pid, signal.SIGKILL)
        finally:
            client.wait(timeout=10)
        h.check(not [n for n in os.listdir(cellar.inbound) if n.endswith(".zlp")], "a cut file looks whole")
        _, out, _ = cellar.league("import")
        h.check(out.startswith("0 accepted, 0 refused"), "import after the cut: %r" % out)
        h.check(cellar.table() == table_before, "the cut session changed the table")
        # binkd's busy flags of the killed process go (kill-old-bsy would do it later), then the next session ends it.
        for name in os.listdir(cellar.outbound):
            if name.endswith((".bsy", ".csy")):
                os.remove(os.path.join(cellar.outbound, name))
        wait_until(lambda: not [n for n in os.listdir(hub.outbound) if n.endswith(".bsy")], 20,
                   "the hub's session to end")
        cellar.write_binkd_config(hub, port)
        cellar.poll(binkd, hub, limit=60)
        _, out, err = cellar.league("import", expect=1)
        h.check(out.startswith("0 accepted, 1 refused") and "larger than 16384 bytes" in err, "after the cut: %r" % err)
        h.check(os.path.getsize(os.path.join(cellar.inbound, "zorbeln-refused", "zorbeln-1-1-3-10.zlp")) == big_size,
                "the file came over cut")
        h.check(cellar.table() == table_before, "the finished file changed the table")

        # A season at the hub: its next packet carries it, and the members' tables keep both seasons.
        _, out, _ = hub.tool.run("season")
        h.check("the league packets carry season 2 now" in out, "season: %r" % out)
        hub.league("export")
        cellar.poll(binkd, hub)
        _, out, _ = cellar.league("import")
        h.check(out.startswith("1 accepted"), "season import: %r" % out)
        h.check(("1:1/1", 1) in packets_of(cellar.table()) and ("1:1/1", 2) in packets_of(cellar.table()),
                "the seasons were not kept apart: %r" % sorted(packets_of(cellar.table())))
        os.remove(cellar.folder.path("zorbeln-league.asc"))
        cellar.league("bulletins")
        h.check(bulletin_text(cellar).splitlines()[0].endswith("kausi 2"), "bulletin: " + bulletin_text(cellar))
        cellar.tool.run("league", expect=2)
        cellar.tool.run("league", "frob", expect=2)
    finally:
        if server is not None:
            try:
                os.killpg(server.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(server.pid, signal.SIGKILL)
                server.wait(timeout=10)
        for board in boards + extra:
            board.folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(sys.argv))
