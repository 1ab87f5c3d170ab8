"""A door process killed with SIGKILL at a random moment of a visit, the saves included,
some hundreds of times: the register on disk is then always the one from before the visit,
one the visit saves on its way (a game paid for as it starts) or the one it ends with,
never a torn or mixed file. Before each run the register is put back to its before-image;
the after-image is what an unbroken run of the same visit leaves, checked against the
record the visit must write.

The moment of each kill is drawn from a seeded generator (the seed is printed; set
ZORBELIN_TEST_SEED to repeat a run).

usage: killed_visits.py PROGRAM PACKER WORD_LIST SETTINGS [--light]"""

import os
import random
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import door_harness as h  # noqa: E402

WORD = b"AB"
REGULARS = [(b"VAKIO %d" % i, h.FAKE_DAY_STAMP, 3 * i, i % 4) for i in range(1, 6)]

# name typed at the BBS, minutes left, the caller's record before (None: a new caller),
# the record after, and the records saved on the way; the register holds the regulars
# before the caller.
VISITS = [
    # The first visit ever: the register is created, then saved with the caller.
    ("first visit, no register", b"Ensimmainen", 0, "none", (b"ENSIMMAINEN", h.FAKE_DAY_STAMP, 0, 7), []),
    # No minutes left: the allowance, the farewell and the save, with no key but the ANSI answer.
    ("new caller, no minutes", b"Uusi Tulija", 0, None, (b"UUSI TULIJA", h.FAKE_DAY_STAMP, 0, 7), []),
    ("returning caller, no minutes", b"Palaava", 0, (b"PALAAVA", 20100, 9, 2), (b"PALAAVA", h.FAKE_DAY_STAMP, 9, 5), []),
    # The day's last game, won with the only word of the list.
    ("last game of the day", b"Viimeinen", 60, (b"VIIMEINEN", h.FAKE_DAY_STAMP, 4, 1),
     (b"VIIMEINEN", h.FAKE_DAY_STAMP, 6, 0), [(b"VIIMEINEN", h.FAKE_DAY_STAMP, 4, 0)]),
]


def run_visit(paths, folder, name, minutes, kill_at):
    """One visit with a caller who answers every prompt at once; killed `kill_at` seconds
    after the start unless it ends first. Returns (exit code, seconds taken)."""
    visit = h.DoorVisit(paths, folder, 1, name, minutes=minutes, speed=20)
    answered = {"ansi": False, "letters": 0, "done": False}
    while visit.process.poll() is None:
        elapsed = time.monotonic() - visit.started
        if kill_at is not None and elapsed >= kill_at:
            visit.kill()
            break
        r = visit.received
        if not answered["ansi"] and h.ANSI_QUESTION in r:
            visit.send(b"K")
            answered["ansi"] = True
        prompts = r.count(h.LETTER_PROMPT)
        if answered["letters"] < prompts <= len(WORD):
            visit.send(WORD[prompts - 1:prompts])
            answered["letters"] = prompts
        if not answered["done"] and h.LAST_GAME_DONE in r:
            visit.send(b" ")
            answered["done"] = True
        wait = 0.002 if kill_at is None else max(0.0, min(0.002, kill_at - elapsed))
        visit.pump(wait)
    code = visit.finish()
    return code, time.monotonic() - visit.started


def images(case):
    """(before, after, also): the register before the visit (None: there is none), after
    it, and what else a kill may leave (the new empty register of a first visit, the saves
    on the way)."""
    _, _, _, before_rec, after_rec, on_the_way = case
    if before_rec == "none":
        empty = h.make_register([])
        return None, h.make_register([after_rec]), [empty] + [h.make_register([r]) for r in on_the_way]
    before = h.make_register(REGULARS + ([before_rec] if before_rec else []))
    slot = len(REGULARS)  # the caller's slot, 0-based: right after the regulars
    old = before[slot * h.RECORD_SIZE:(slot + 1) * h.RECORD_SIZE]

    def with_caller(record):
        image = bytearray(before)
        image[slot * h.RECORD_SIZE:(slot + 1) * h.RECORD_SIZE] = h.make_record(*record, old=old)
        return bytes(image)

    return before, with_caller(after_rec), [with_caller(r) for r in on_the_way]


def put_register(folder, data):
    if data is None:
        if os.path.exists(folder.path(h.REGISTER)):
            os.unlink(folder.path(h.REGISTER))
        return
    tmp = folder.path("register.new")
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, folder.path(h.REGISTER))




def test(paths):
    seed = int(os.environ.get("ZORBELIN_TEST_SEED", time.time_ns() % 1000000))
    print("seed", seed, flush=True)
    rng = random.Random(seed)
    kills_per_case = 40 if paths.light else 120
    folder = h.DoorFolder(paths, allowance=5)
    folder.write("zorbeln.dat", h.packed_word_list(paths, folder.base, [WORD]))
    try:
        started = time.monotonic()
        totals = {"before": 0, "after": 0, "killed": 0}
        for case in VISITS:
            label, name, minutes = case[:3]
            before, after, also = images(case)
            slot = len(REGULARS) + 1 if before is not None else 1
            # Unbroken runs: the after-image is what the visit writes, and the longest of
            # them sets the span the kills are spread over.
            took = 0.0
            for _ in range(3):
                put_register(folder, before)
                code, t = run_visit(paths, folder, name, minutes, None)
                took = max(took, t)
                h.check(code == 0, "%s: the unbroken visit ended with %d" % (label, code))
                got = folder.read(h.REGISTER)
                h.check(got == after, "%s: the visit wrote %r, expected %r" % (
                    label, h.parse_record(got or bytes(h.REGISTER_SIZE), slot), h.parse_record(after, slot)))
            seen = {"before": 0, "after": 0, "killed": 0}
            for i in range(kills_per_case):
                put_register(folder, before)
                kill_at = rng.uniform(0.0, took * 1.2)
                code, _ = run_visit(paths, folder, name, minutes, kill_at)
                h.check(code in (0, 128 + 9), "%s: run %d (kill at %.4f s) ended with %d" % (label, i, kill_at, code))
                if code != 0:
                    seen["killed"] += 1
                got = folder.read(h.REGISTER)
                if got == before:
                    seen["before"] += 1
                elif got == after or got in also:
                    seen["after"] += 1
                else:
                    why = h.register_problem(got, 7) if got is not None else "no register"
                    raise h.Failure("%s: run %d killed at %.4f s left a register that is neither image (%s)" %
                                    (label, i, kill_at, why))
            print("%s: visit %.3f s; %d runs: %d killed, %d left the old register, %d a new one" %
                  (label, took, kills_per_case, seen["killed"], seen["before"], seen["after"]), flush=True)
            for k in totals:
                totals[k] += seen[k]
        kinds = {}
        for name in folder.leftovers():
            kind = name.rsplit(".", 1)[0]
            kinds[kind] = kinds.get(kind, 0) + 1
        print("%d kills in %.1f s; temporary files left in the door folder: %r" %
              (totals["killed"], time.monotonic() - started, kinds))
        # Kills must have fallen on both sides of the save for the runs to mean anything.
        h.check(totals["killed"] > 0 and totals["before"] > 0 and totals["after"] > 0,
                "the kills never straddled the save: %r" % totals)
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(h.Paths(sys.argv)))
