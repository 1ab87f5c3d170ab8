"""The caller hangs up at each prompt of a visit: the ANSI question, every letter prompt of
a game, the question for another game and the key after the day's last game. Each time
the door ends with exit code 0 after "Error 1:No carrier detected." on the sysop's side,
and the register is byte for byte what it was before the visit.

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

# (what the caller hangs up at, typed name, the prompt, which showing of it)
CASES = [("the ANSI question", b"Palaava", h.ANSI_QUESTION, 1)]
CASES += [("letter prompt %d" % n, b"Palaava", h.LETTER_PROMPT, n) for n in range(1, len(GUESSES) + 1)]
CASES += [
    ("another game?", b"Palaava", h.ANOTHER_GAME, 1),
    ("the second game's first letter", b"Palaava", h.LETTER_PROMPT, len(GUESSES) + 1),
    ("the key after the day's last game", b"Viimeinen", h.LAST_GAME_DONE, 1),
    ("a new caller's ANSI question", b"Uusi Soittaja", h.ANSI_QUESTION, 1),
    ("a new caller's first letter", b"Uusi Soittaja", h.LETTER_PROMPT, 1),
    ("the first letter of a new day", b"Eilinen", h.LETTER_PROMPT, 1),
]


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
        for label, name, prompt, showing in CASES:
            folder.write(h.REGISTER, BEFORE)
            visit = visit_until_hang_up(paths, folder, name, prompt, showing)
            code = visit.finish()
            h.check(code == 0, "hang-up at %s: exit code %d, sysop side %r" % (label, code, visit.sysop_log()))
            h.check(h.NO_CARRIER in visit.sysop_log(), "hang-up at %s: the sysop side shows %r" %
                    (label, visit.sysop_log()))
            after = folder.read(h.REGISTER)
            h.check(after == BEFORE, "hang-up at %s: the register changed (%s)" %
                    (label, h.register_problem(after, 7) or "records differ"))
            h.check(not folder.leftovers(), "hang-up at %s: left %r" % (label, folder.leftovers()))
        print("%d hang-ups, each exit code 0 with the register unchanged" % len(CASES))
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(h.Paths(sys.argv)))
