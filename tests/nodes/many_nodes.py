"""Eight nodes of one BBS run the door at once in one door folder. Each node plays several
whole visits for callers over socket lines (some callers visit on several nodes, some are
new), while other processes keep reading the bulletins and the register.

Afterwards every caller's record must hold what their visits did (games left = the day's
games minus the games they played, the score their wins and losses give), and during the
run every read of the register was 64000 sound bytes and every read of a bulletin a whole
file. No draw may use another node's temporary word file: every word a caller saw revealed
is in the word list, and no temporary file is left behind. Every process ends with 0.

Then an outside process holds the register lock while every node runs one more visit:
each door must end within a bounded time with exit code 33 and a sysop line naming the
lock file, start no game it cannot pay for, show its farewell when it gets there, and
leave the register as it was; once the lock is let go, the next visit saves again.

A caller is on one node at a time, as a BBS allows; which node takes the caller next is
left to the race between the nodes.

Meanwhile the sysop's register tool changes other players of the register again and again
(their score, their games, a new allowance) and lists the register: afterwards each of
them holds the tool's last change, and each caller what their visits did.

usage: many_nodes.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG [--light]"""

import fcntl
import json
import os
import random
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import door_harness as h  # noqa: E402

NODES = 8
SPEED = 20


def reader_main(argv):
    """A process that reads the bulletins and the register again and again until the stop
    file appears, and prints what it saw as JSON."""
    door_dir, stop_file, ansi_name, plain_name, most_games = argv
    most_games = int(most_games)
    seen = {"ansi": 0, "plain": 0, "register": 0, "problems": []}
    stamps = (h.YESTERDAY_STAMP,)  # the register tool's reset-day

    def problem(text):
        if len(seen["problems"]) < 5:
            seen["problems"].append(text)

    while not os.path.exists(stop_file):
        ansi = h.read_file(os.path.join(door_dir, ansi_name))
        if ansi is not None:
            seen["ansi"] += 1
            if not (ansi.startswith(b"\x1b[0m\x1b[2J") and ansi.endswith(b"\x1b[0m\x1b[31m" + h.DOTTED_RULE + b"\r\n\x1b[0m\r\n")):
                problem("partial ANSI bulletin (%d bytes): %r" % (len(ansi), ansi[-80:]))
        plain = h.read_file(os.path.join(door_dir, plain_name))
        if plain is not None:
            seen["plain"] += 1
            if not (plain.startswith(b"Zorbelin 1.04") and plain.endswith(b"\r\n" + h.DOTTED_RULE + b"\r\n\r\n")):
                problem("partial plain bulletin (%d bytes): %r" % (len(plain), plain[-80:]))
        register = h.read_file(os.path.join(door_dir, h.REGISTER))
        if register is not None:
            seen["register"] += 1
            why = h.register_problem(register, most_games, stamps)
            if why:
                problem(why)
        time.sleep(0.001)
    print(json.dumps(seen))


class Caller:
    def __init__(self, typed_name):
        self.typed = typed_name
        self.stored = typed_name.upper()
        self.lock = threading.Lock()
        self.results = []      # True for a won game, in the order played
        self.visits = 0


class Book:
    """What the visits did, for the checks at the end; written by the node threads."""

    def __init__(self, allowance):
        self.allowance = allowance
        self.day_games = allowance + 2
        self.words = []        # words revealed by won games
        self.problems = []
        self.exits = []
        self.lock = threading.Lock()
        self.running = 0
        self.most_running = 0

    def started(self):
        with self.lock:
            self.running += 1
            self.most_running = max(self.most_running, self.running)

    def ended(self):
        with self.lock:
            self.running -= 1

    def fail(self, text):
        with self.lock:
            self.problems.append(text)


def games_left_line(n, tail):
    return ("∙ Sinulla on %d peli%s%s" % (n, "" if n == 1 else "ä", tail)).encode("cp437")


def one_visit(paths, folder, node, caller, want_games, book):
    """One whole visit; the caller's lock is held for its length."""
    with caller.lock:
        expected_left = book.day_games - len(caller.results)
        visit = h.DoorVisit(paths, folder, node, caller.typed.encode(), minutes=60, speed=SPEED)
        book.started()
        try:
            h.check(visit.wait_for(lambda r: h.ANSI_QUESTION in r), "node %d: no ANSI question" % node)
            visit.send(b"K")
            h.check(visit.wait_for(lambda r: h.LETTER_PROMPT in r or h.FAREWELL in r),
                    "node %d: neither a game nor the farewell: %r" % (node, bytes(visit.received[-300:])))
            # What the visit says about the day's games shows whether the last visit's
            # save reached the register.
            if caller.visits == 0:
                opening = "∙ Lisätään %s käyttäjätietokantaan." % caller.stored
                h.check(opening.encode("cp437") in visit.received, "node %d: %s not added" % (node, caller.stored))
            else:
                line = games_left_line(expected_left, " jäljellä tänään.")
                h.check(line in visit.received, "node %d: %s should have %d games left, the door said %r" %
                        (node, caller.stored, expected_left, h.opening_lines(visit.received)))
            played = 0
            at = 0
            while h.LETTER_PROMPT in visit.received[at:]:
                won, game_end = h.play_one_game(visit, at)
                game = bytes(visit.received[at:game_end])
                caller.results.append(won)
                if won:
                    with book.lock:
                        book.words.append(h.revealed_word(game))
                played += 1
                at = game_end
                if h.LAST_GAME_DONE in game:
                    visit.send(b" ")
                elif played < want_games:
                    visit.send(b"k")
                else:
                    visit.send(b"e")
                h.check(visit.wait_for(lambda r: h.LETTER_PROMPT in r[at:] or h.FAREWELL in r[at:]),
                        "node %d: nothing after the game" % node)
            code = visit.finish()
            caller.visits += 1
        except h.Failure as failure:
            visit.kill()
            code = visit.finish()
            raise h.Failure("%s (exit %d, sysop: %r)" % (failure, code, visit.sysop_log()))
        finally:
            book.ended()
        with book.lock:
            book.exits.append(code)
        if code != 0:
            book.fail("node %d: %s's visit ended with %d: %r" % (node, caller.stored, code, visit.sysop_log()))


def node_main(paths, folder, node, plan, book):
    try:
        for caller, want in plan:
            one_visit(paths, folder, node, caller, want, book)
    except Exception as failure:  # noqa: BLE001 - any failure of a node fails the test
        book.fail("node %d: %s: %s" % (node, type(failure).__name__, failure))


class Sysop:
    """Runs zorbeln-reg on the players who do not play, until told to stop; keeps what each
    of them must hold afterwards."""

    def __init__(self, paths, folder, names, most_games, rng):
        self.paths, self.folder, self.rng, self.most_games = paths, folder, rng, most_games
        self.want = {n: {"stamp": h.FAKE_DAY_STAMP, "games": 0, "score": 0} for n in names}
        self.stop = threading.Event()
        self.runs = 0
        self.problems = []

    def tool(self, *args):
        env = dict(os.environ)
        env["LD_PRELOAD"] = h.FAKETIME_LIBRARY
        env["FAKETIME"] = "@" + h.FAKE_START
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
        done = subprocess.run([self.paths.register_tool] + list(args), cwd=self.folder.dir, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.runs += 1
        if done.returncode != 0:
            self.problems.append("zorbeln-reg %s: exit %d: %r" % (" ".join(args), done.returncode, done.stderr))
        return done.stdout.decode()

    def main(self):
        names = sorted(self.want)
        while not self.stop.is_set() and len(self.problems) < 5:
            name = self.rng.choice(names)
            what = self.rng.choice(("score", "games", "reset", "list"))
            if what == "score":
                value = self.rng.randrange(0, 1000)
                self.tool("set", name, "--score", str(value))
                self.want[name]["score"] = value
            elif what == "games":
                value = self.rng.randrange(0, self.most_games + 1)
                self.tool("set", name, "--games", str(value))
                self.want[name]["games"] = value
            elif what == "reset":
                self.tool("reset-day", name)
                self.want[name]["stamp"] = h.YESTERDAY_STAMP
            else:
                listed = self.tool("list")
                for n in names:
                    if n.decode() not in listed:
                        self.problems.append("list lost %s: %r" % (n, listed))
            time.sleep(0.02)


def visit_under_held_lock(paths, folder, node, caller, outcome):
    """One visit while another process holds the register lock; plays whatever games the
    caller has and declines more. Puts (exit code, problem or None) into `outcome`."""
    visit = h.DoorVisit(paths, folder, node, caller.typed.encode(), minutes=60, speed=SPEED)
    try:
        h.check(visit.wait_for(lambda r: h.ANSI_QUESTION in r), "node %d: no ANSI question" % node)
        visit.send(b"K")
        at = 0
        while True:
            # The door stops where it would save: as a game starts, or after the farewell.
            visit.wait_for(lambda r: h.LETTER_PROMPT in r[at:] or h.FAREWELL in r[at:])
            if h.LETTER_PROMPT not in visit.received[at:]:
                break
            start = at
            _, at = h.play_one_game(visit, start)
            visit.send(b" " if h.LAST_GAME_DONE in visit.received[start:at] else b"e")
        code = visit.finish()
        log = visit.sysop_log()
        problem = None
        if code != 33 or b"ZORBELN.LCK: cannot lock" not in log:
            problem = "node %d: ended with %d under a held lock: %r" % (node, code, log)
        elif h.LETTER_PROMPT in visit.received:
            problem = "node %d: a game started that the register could not pay for" % node
        outcome[node] = problem
    except h.Failure as failure:
        visit.kill()
        visit.finish()
        outcome[node] = "node %d: %s" % (node, failure)


def held_lock_phase(paths, folder, callers):
    before = folder.read(h.REGISTER)
    holder = os.open(folder.path("zorbeln.lck"), os.O_RDWR)
    outcome = {}
    try:
        fcntl.flock(holder, fcntl.LOCK_EX)
        threads = [threading.Thread(target=visit_under_held_lock,
                                    args=(paths, folder, n, callers[n % len(callers)], outcome))
                   for n in range(1, NODES + 1)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        os.close(holder)
    problems = [p for p in outcome.values() if p]
    h.check(len(outcome) == NODES and not problems, "; ".join(problems[:5]) or "a node did not report")
    h.check(folder.read(h.REGISTER) == before, "the register changed while the lock was held")
    after = h.DoorVisit(paths, folder, 1, b"Lukko Vapaa", minutes=60, speed=SPEED)
    h.check(after.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question after the lock was let go")
    after.send(b"K")
    h.check(after.wait_for(lambda r: h.LETTER_PROMPT in r), "no game after the lock was let go")
    _, at = h.play_one_game(after, 0)
    after.send(b"e")
    code = after.finish()
    h.check(code == 0, "the visit after the lock was let go ended with %d: %r" % (code, after.sysop_log()))
    h.check(b"LUKKO VAPAA" in h.players_of(folder.read(h.REGISTER)), "the visit after the lock was not saved")
    print("held lock: %d doors stopped with 33, the register unchanged" % NODES)


def score_of(results):
    score = 0
    for won in results:
        score = score + 2 if won else max(score - 1, 0)
    return score


def allowance_games(folder):
    return folder.allowance + 2


def test(paths):
    seed = int(os.environ.get("ZORBELIN_TEST_SEED", time.time_ns() % 1000000))
    print("seed", seed, flush=True)
    rng = random.Random(seed)
    visits_per_node = 3 if paths.light else 6
    folder = h.DoorFolder(paths)
    others = [b"MUU PELAAJA %d" % n for n in range(1, 5)]
    folder.write(h.REGISTER, h.make_register([(n, h.FAKE_DAY_STAMP, 0, 0) for n in others]))
    try:
        words = h.unpacked_words(paths, folder.base)
        book = Book(folder.allowance)
        shared = [Caller(n) for n in ("Anna Jaettu", "Bertil Jaettu", "Cecilia Jaettu")]
        callers = list(shared)
        plans = []
        for node in range(1, NODES + 1):
            plan = []
            for v in range(visits_per_node):
                if v % 2 == 0:
                    caller = shared[(node + v) % len(shared)]
                else:
                    caller = Caller("Uusi Solmu%d Kaynti%d" % (node, v))
                    callers.append(caller)
                # Shared callers ask for two games a visit, so they run out of games
                # on their later visits.
                plan.append((caller, 2 if caller in shared else rng.choice((1, 2))))
            plans.append(plan)

        stop_file = os.path.join(folder.base, "stop")
        readers = [subprocess.Popen([sys.executable, os.path.abspath(__file__), "--reader", folder.dir, stop_file,
                                     folder.ansi_bulletin, folder.plain_bulletin, str(book.day_games)],
                                    stdout=subprocess.PIPE) for _ in range(3)]
        sysop = Sysop(paths, folder, others, allowance_games(folder), rng)
        sysop_thread = threading.Thread(target=sysop.main)
        started = time.monotonic()
        sysop_thread.start()
        threads = [threading.Thread(target=node_main, args=(paths, folder, n + 1, plans[n], book))
                   for n in range(NODES)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        sysop.stop.set()
        sysop_thread.join()
        elapsed = time.monotonic() - started
        open(stop_file, "w").close()
        seen = [json.loads(r.communicate()[0]) for r in readers]

        h.check(not book.problems, "; ".join(book.problems[:5]))
        h.check(not sysop.problems, "; ".join(sysop.problems[:5]))
        games = sum(len(c.results) for c in callers)
        print("%d visits, %d games, %d won, in %.1f s; at most %d doors at once" %
              (len(book.exits), games, len(book.words), elapsed, book.most_running))
        print("zorbeln-reg ran %d times" % sysop.runs)
        print("reads:", [(s["ansi"], s["plain"], s["register"]) for s in seen])
        h.check(len(book.exits) == NODES * visits_per_node, "only %d visits ended" % len(book.exits))
        for s in seen:
            h.check(not s["problems"], "a reader saw: %s" % s["problems"])
            h.check(s["ansi"] > 0 and s["plain"] > 0 and s["register"] > 0, "a reader never saw the files: %r" % s)
        for r in readers:
            h.check(r.returncode == 0, "a reader failed")

        register = folder.read(h.REGISTER)
        why = h.register_problem(register, book.day_games, (h.YESTERDAY_STAMP,))
        h.check(why is None, why or "")
        players = h.players_of(register)
        h.check(len(players) == len(callers) + len(others),
                "%d callers and %d others, %d records" % (len(callers), len(others), len(players)))
        for n in others:
            got = {k: players[n][k] for k in sysop.want[n]}
            h.check(got == sysop.want[n], "%s: %r, the register tool left %r" % (n, got, sysop.want[n]))
        for c in callers:
            rec = players.get(c.stored.encode())
            h.check(rec is not None, "%s is not in the register" % c.stored)
            want = {"stamp": h.FAKE_DAY_STAMP, "games": book.day_games - len(c.results), "score": score_of(c.results)}
            got = {k: rec[k] for k in want}
            h.check(got == want, "%s after %d visits and games %r: %r, expected %r" %
                    (c.stored, c.visits, c.results, got, want))
        # One whole line per visit in the visit log, in the order the visits ended.
        # The register tool's audit lines stand between them.
        entries = [e for e in h.log_entries(folder.read("zorbeln.log")) if e.get("program") != "zorbeln-reg"]
        h.check(len(entries) == len(book.exits), "%d visits, %d log lines" % (len(book.exits), len(entries)))
        for e in entries:
            h.check((e["end"], e["exit"], e["line"]) == ("farewell", "0", "socket"), "log line %r" % e)
        for c in callers:
            mine = [e for e in entries if e["user"] == c.stored]
            h.check(len(mine) == c.visits, "%s: %d visits, %d log lines" % (c.stored, c.visits, len(mine)))
            h.check(sum(int(e["games"]) for e in mine) == len(c.results), "%s: games in the log %r" % (c.stored, mine))
            h.check(int(mine[-1]["score_after"]) == score_of(c.results), "%s: last log line %r" % (c.stored, mine[-1]))
        for w in book.words:
            h.check(w in words, "a won game revealed %r, not a word of the list" % w)
        h.check(not folder.leftovers(), "left in the door folder: %r" % folder.leftovers())

        held_lock_phase(paths, folder, callers)
        h.check(not folder.leftovers(), "left in the door folder: %r" % folder.leftovers())
    finally:
        folder.remove()


if __name__ == "__main__":
    if sys.argv[1:2] == ["--reader"]:
        reader_main(sys.argv[2:])
    else:
        h.run_main(lambda: test(h.Paths(sys.argv)))
