"""The visit log: every way a visit ends leaves one line naming it, with the caller, the
games, the scores, the minutes and the exit code; ZORBELIN_LOG moves or silences the log,
and a log that cannot be written costs a warning, never the visit.

The word list holds one word, so a game is known: the caller's usual letters win it.

usage: visit_log.py PROGRAM PACKER WORD_LIST SETTINGS [--light]"""

import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import door_harness as h  # noqa: E402

WORD = b"TIETO"
TIME_UP = b"Error 2:Time up!"
INACTIVE = b"Error 3:Inactive for 5 minutes!"

BEFORE = h.make_register([
    (b"PALAAVA", h.FAKE_DAY_STAMP, 5, 3),
    ("PÖLLÖ".encode("cp437"), h.FAKE_DAY_STAMP, 7, 2),
    (b"EILINEN", 20100, 8, 0),
])
FULL = h.make_register([(b"SOITTAJA %d" % n, h.FAKE_DAY_STAMP, 0, 1) for n in range(h.RECORDS)])


def win_one_game(visit):
    """Answers the ANSI question and plays the first game to its win."""
    h.check(visit.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question: %r" % bytes(visit.received[-300:]))
    visit.send(b"K")
    h.check(visit.wait_for(lambda r: h.LETTER_PROMPT in r), "no game: %r" % bytes(visit.received[-300:]))
    won, _ = h.play_one_game(visit, 0)
    h.check(won, "the one-word game was lost")


def to_the_letter_prompt(visit):
    h.check(visit.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question: %r" % bytes(visit.received[-300:]))
    visit.send(b"K")
    h.check(visit.wait_for(lambda r: h.LETTER_PROMPT in r), "no game: %r" % bytes(visit.received[-300:]))


def farewell(visit):
    win_one_game(visit)
    visit.send(b"e")


def hang_up_in_a_game(visit):
    win_one_game(visit)
    visit.send(b"k")
    h.check(visit.wait_count(h.LETTER_PROMPT, 9), "no second game")
    visit.hang_up()


def sit_still(text):
    def act(visit):
        to_the_letter_prompt(visit)
        h.check(visit.wait_for(lambda r: text in r, limit=60), "never saw %r: %r" % (text, bytes(visit.received[-300:])))
    return act


def signal_at_the_letter_prompt(sig):
    def act(visit):
        to_the_letter_prompt(visit)
        visit.process.send_signal(sig)
    return act


def decline_ansi(visit):
    h.check(visit.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question")
    visit.send(b"e")


def nothing(visit):
    pass


def answer_ansi(visit):
    h.check(visit.wait_for(lambda r: h.ANSI_QUESTION in r), "no ANSI question")
    visit.send(b"K")


# label, typed name, minutes, clock speed, the register before, what the caller does,
# the fields the line must hold, and files spoilt first
CASES = [
    ("farewell", b"Palaava", 60, 20, BEFORE, farewell,
     {"user": "PALAAVA", "games": "1", "won": "1", "lost": "0", "score_before": "5", "score_after": "7",
      "end": "farewell", "exit": "0"}, None),
    ("a Finnish name", "pöllö".encode("cp437"), 60, 20, BEFORE, farewell,
     {"user": "PÖLLÖ", "score_before": "7", "score_after": "9", "end": "farewell"}, None),
    ("carrier lost", b"Palaava", 60, 20, BEFORE, hang_up_in_a_game,
     {"games": "1", "won": "1", "lost": "0", "score_before": "5", "score_after": "7", "end": "carrier_lost",
      "exit": "0"}, None),
    ("time up", b"Palaava", 1, 60, BEFORE, sit_still(TIME_UP),
     {"games": "0", "minutes_left": "0", "end": "time_up", "exit": "0"}, None),
    ("inactive", b"Palaava", 60, 120, BEFORE, sit_still(INACTIVE),
     {"end": "inactive", "exit": "0"}, None),
    ("SIGTERM", b"Palaava", 60, 20, BEFORE, signal_at_the_letter_prompt(signal.SIGTERM),
     {"score_after": "5", "end": "sigterm", "exit": "143"}, None),
    ("sysop break", b"Palaava", 60, 20, BEFORE, signal_at_the_letter_prompt(signal.SIGINT),
     {"end": "sysop_break", "exit": "255"}, None),
    ("no ANSI", b"Palaava", 60, 20, BEFORE, decline_ansi,
     {"games": "0", "won": "0", "lost": "0", "end": "no_ansi", "exit": "0"}, None),
    ("settings missing", b"Eilinen", 60, 20, BEFORE, answer_ansi,
     {"user": "EILINEN", "score_before": "8", "score_after": "8", "end": "error", "error": "2", "exit": "2"},
     "no-settings"),
    ("register full", b"Uusi", 60, 20, FULL, answer_ansi, {"user": "UUSI", "end": "error", "error": "1", "exit": "1"},
     None),
    ("drop file missing", b"Palaava", 60, 20, BEFORE, nothing, {"end": "refused", "exit": "0"}, "no-drop-file"),
]


def run_case(paths, folder, case):
    label, name, minutes, speed, register, act, want, spoil = case
    folder.write(h.REGISTER, register)
    settings = folder.read("zorbeln.cfg")
    if spoil == "no-settings":
        os.unlink(folder.path("zorbeln.cfg"))
    visit = h.DoorVisit(paths, folder, 4, name, minutes=minutes, speed=speed,
                        drop_name="missing.sys" if spoil == "no-drop-file" else None)
    try:
        act(visit)
        visit.finish()
    finally:
        if spoil == "no-settings":
            folder.write("zorbeln.cfg", settings)
    data = folder.read("zorbeln.log")
    os.unlink(folder.path("zorbeln.log"))
    entries = h.log_entries(data)
    h.check(len(entries) == 1, "%s: the log holds %r" % (label, data))
    got = entries[0]
    h.check(got["node"] == "4" and got["line"] == "socket" or spoil == "no-drop-file",
            "%s: node and line %r" % (label, got))
    h.check(time.strptime(got["time"][:19], "%Y-%m-%dT%H:%M:%S").tm_year == 2026, "%s: time %r" % (label, got))
    for key, value in want.items():
        h.check(got.get(key) == value, "%s: %s=%r, expected %r, in %r" % (label, key, got.get(key), value, got))
    # How long the visit lasted, on the door's clock: five idle minutes take at least four.
    least = 240 if got["end"] == "inactive" else 0
    h.check(got.get("seconds", "").isdigit() and least <= int(got["seconds"]) <= 400,
            "%s: seconds=%r" % (label, got.get("seconds")))


def test(paths):
    folder = h.DoorFolder(paths, allowance=5)
    folder.write("zorbeln.dat", h.packed_word_list(paths, folder.base, [WORD]))
    try:
        for case in CASES:
            run_case(paths, folder, case)

        # ZORBELIN_LOG: another file, or nothing at all.
        elsewhere = os.path.join(folder.base, "visits.log")
        for env, where in (({"ZORBELIN_LOG": elsewhere}, elsewhere), ({"ZORBELIN_LOG": ""}, None)):
            folder.write(h.REGISTER, BEFORE)
            visit = h.DoorVisit(paths, folder, 2, b"Palaava", speed=20, extra_env=env)
            farewell(visit)
            h.check(visit.finish() == 0, "ZORBELIN_LOG=%r: the visit failed" % env)
            h.check(folder.read("zorbeln.log") is None, "ZORBELIN_LOG=%r: zorbeln.log was written" % env)
            if where:
                h.check(h.log_entries(h.read_file(where))[0]["end"] == "farewell", "nothing in %s" % where)

        # A log that cannot be written: the visit is saved all the same, and the sysop is told.
        os.mkdir(folder.path("zorbeln.log"))
        folder.write(h.REGISTER, BEFORE)
        visit = h.DoorVisit(paths, folder, 2, b"Palaava", speed=20)
        farewell(visit)
        code = visit.finish()
        h.check(code == 0, "an unwritable log: exit code %d" % code)
        h.check(b"cannot open the visit log zorbeln.log" in visit.sysop_log(), "no warning: %r" % visit.sysop_log())
        h.check(h.players_of(folder.read(h.REGISTER))[b"PALAAVA"]["score"] == 7, "the visit was not saved")
        os.rmdir(folder.path("zorbeln.log"))
        print("%d ways to end a visit, each with its log line" % len(CASES))
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(h.Paths(sys.argv)))
