"""The caller hangs up at each prompt of a visit: the ANSI question, every letter prompt of
the first and the second game, the question for another game after each and the key
after the day's last game. Each time the door ends with exit code 0 after "Error 1:No
carrier detected." on the sysop's side, the register holds what was played up to the
hang-up (a game is paid for when it starts and earns its points when it ends, so the game
cut off costs a game and earns nothing), and both bulletins list every player with the
score the register holds.

The word list holds one word, so a game's prompts are known: the caller tries
X S Q A U N, two misses and four hits, and wins on the sixth letter.

usage: hang_ups.py PROGRAM PACKER WORD_LIST SETTINGS [--light]"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import door_harness as h  # noqa: E402

WORD = b"SAUNA"
GUESSES = b"XSQAUN"

BEFORE = h.make_register([
    (b"PALAAVA", h.FAKE_DAY_STAMP, 5, 3),
    (b"VIIMEINEN", h.FAKE_DAY_STAMP, 2, 1),
    (b"EILINEN", 20100, 8, 0),
])

# What the visit has done by the hang-up: {name: (day stamp, score, games left)} of the
# records it changed.
PAID_FIRST = {b"PALAAVA": (h.FAKE_DAY_STAMP, 5, 2)}
WON_FIRST = {b"PALAAVA": (h.FAKE_DAY_STAMP, 7, 2)}
PAID_SECOND = {b"PALAAVA": (h.FAKE_DAY_STAMP, 7, 1)}
WON_SECOND = {b"PALAAVA": (h.FAKE_DAY_STAMP, 9, 1)}

# (what the caller hangs up at, typed name, the prompt, which showing of it, the changes)
CASES = [("the ANSI question", b"Palaava", h.ANSI_QUESTION, 1, {})]
CASES += [("first game, letter prompt %d" % n, b"Palaava", h.LETTER_PROMPT, n, PAID_FIRST)
          for n in range(1, len(GUESSES) + 1)]
CASES += [("another game? after the first", b"Palaava", h.ANOTHER_GAME, 1, WON_FIRST)]
CASES += [("second game, letter prompt %d" % n, b"Palaava", h.LETTER_PROMPT, len(GUESSES) + n, PAID_SECOND)
          for n in range(1, len(GUESSES) + 1)]
CASES += [
    ("another game? after the second", b"Palaava", h.ANOTHER_GAME, 2, WON_SECOND),
    ("the key after the day's last game", b"Viimeinen", h.LAST_GAME_DONE, 1,
     {b"VIIMEINEN": (h.FAKE_DAY_STAMP, 4, 0)}),
    ("a new caller's ANSI question", b"Uusi Soittaja", h.ANSI_QUESTION, 1, {}),
    ("a new caller's first letter", b"Uusi Soittaja", h.LETTER_PROMPT, 1,
     {b"UUSI SOITTAJA": (h.FAKE_DAY_STAMP, 0, 6)}),
    ("the first letter of a new day", b"Eilinen", h.LETTER_PROMPT, 1, {b"EILINEN": (h.FAKE_DAY_STAMP, 8, 4)}),
]


def expected_register(changes):
    data = bytearray(BEFORE)
    for name, (stamp, score, games) in changes.items():
        slot = next((s for s in range(1, 5) if h.parse_record(BEFORE, s)["name"] == name), None)
        if slot is None:  # a new caller: the first free slot
            slot = next(s for s in range(1, 5) if h.parse_record(BEFORE, s)["stamp"] == 0)
        old = BEFORE[(slot - 1) * h.RECORD_SIZE:slot * h.RECORD_SIZE]
        data[(slot - 1) * h.RECORD_SIZE:slot * h.RECORD_SIZE] = h.make_record(name, stamp, score, games, old=old)
    return bytes(data)


def listed_scores(bulletin):
    """{name: score} of a bulletin's list, its ANSI sequences taken out."""
    text = bulletin
    while h.ESC in text:
        at = text.find(h.ESC)
        end = at + 2
        while end < len(text) and not (0x40 <= text[end] <= 0x7E):
            end += 1
        text = text[:at] + text[end + 1:]
    scores = {}
    for line in text.split(b"\r\n"):
        if line.startswith(b" " * 9) and line[-1:].isdigit():
            name, score = line.strip().rsplit(b" ", 1)
            scores[name.strip()] = int(score)
    return scores


def visit_until_hang_up(paths, folder, name, prompt, showing):
    """A caller who answers every prompt until the given showing of `prompt`, and hangs up
    there. Returns the finished visit."""
    visit = h.DoorVisit(paths, folder, 1, name, minutes=60, speed=20)
    answered = {h.ANSI_QUESTION: 0, h.LETTER_PROMPT: 0, h.ANOTHER_GAME: 0, h.LAST_GAME_DONE: 0}
    answers = {h.ANSI_QUESTION: lambda n: b"K", h.LETTER_PROMPT: lambda n: GUESSES[(n - 1) % len(GUESSES):][:1],
               h.ANOTHER_GAME: lambda n: b"k", h.LAST_GAME_DONE: lambda n: b" "}
    while True:
        r = visit.received
        if r.count(prompt) >= showing:
            visit.hang_up()
            return visit
        for text, done in answered.items():
            if r.count(text) > done:
                answered[text] = done + 1
                visit.send(answers[text](done + 1))
        if not visit.pump(0.01) or visit.process.poll() is not None:
            raise h.Failure("the door ended before showing %r %d times: %r" % (prompt, showing, bytes(r[-300:])))


def test(paths):
    folder = h.DoorFolder(paths, allowance=5)
    folder.write("zorbeln.dat", h.packed_word_list(paths, folder.base, [WORD]))
    try:
        for label, name, prompt, showing, changes in CASES:
            folder.write(h.REGISTER, BEFORE)
            for bulletin in (folder.ansi_bulletin, folder.plain_bulletin):
                if os.path.exists(folder.path(bulletin)):
                    os.unlink(folder.path(bulletin))
            visit = visit_until_hang_up(paths, folder, name, prompt, showing)
            code = visit.finish()
            h.check(code == 0, "hang-up at %s: exit code %d, sysop side %r" % (label, code, visit.sysop_log()))
            h.check(h.NO_CARRIER in visit.sysop_log(), "hang-up at %s: the sysop side shows %r" %
                    (label, visit.sysop_log()))
            after = folder.read(h.REGISTER)
            want = expected_register(changes)
            h.check(after == want, "hang-up at %s: the register holds %r, expected %r" % (
                label, [h.parse_record(after, s) for s in range(1, 5)], [h.parse_record(want, s) for s in range(1, 5)]))
            held = {rec["name"]: rec["score"] for rec in h.players_of(after).values()}
            for bulletin in (folder.ansi_bulletin, folder.plain_bulletin):
                data = folder.read(bulletin)
                if data is None:
                    h.check(h.WON not in visit.received and h.LOST not in visit.received,
                            "hang-up at %s: a game ended and %s was not written" % (label, bulletin))
                    continue
                h.check(listed_scores(data) == held, "hang-up at %s: %s lists %r, the register holds %r" % (
                    label, bulletin, listed_scores(data), held))
            h.check(not folder.leftovers(), "hang-up at %s: left %r" % (label, folder.leftovers()))
        print("%d hang-ups, each exit code 0 with the games played kept and the bulletins agreeing" % len(CASES))
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(h.Paths(sys.argv)))
