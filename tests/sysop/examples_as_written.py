"""The installed examples tried as written, with only their paths (and the BBS's own
placeholders) put in: Mystic's data lines run by a shell from another folder play (the
one with /R in plain lines, with no escape byte), Envy's
door script plays over the DOOR32.SYS that says local beside the caller's socket, both
ENiGMA entries play (stdio on a pty, socket with the pty left untouched), the inetd
wrapper plays over telnet and keeps the door's stderr in its file, the logrotate file
rotates zorbeln.log while the next visit starts a new one, and systemd accepts the unit
files. The README's lines for these BBSes are the examples' own.

usage: examples_as_written.py PROGRAM PACKER WORD_LIST SETTINGS ZORBELN_REG SOURCE_DIR"""

import grp
import json
import os
import pty
import re
import select
import pwd
import shutil
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nodes"))
import door_harness as h  # noqa: E402


def example(source, name):
    with open(os.path.join(source, "examples", name), encoding="utf-8") as f:
        return f.read()


# What a caller of a /R entry is asked at start-up and hears first of a game.
PLAIN_QUESTION = "Pelataanko tekstiriveinä ruudunlukijalle (K/e) ?".encode("cp437")
PLAIN_GAME = b"Uusi sana, "


def prompts_of(plain):
    """The start-up question and the first game's words, of an /R entry or another."""
    return (PLAIN_QUESTION, PLAIN_GAME) if plain else (h.ANSI_QUESTION, h.LETTER_PROMPT)


def visit_on_stdio(command, cwd, env=None, pair=None, plain=False):
    """Runs `command` (a shell line) with a socket as its stdin and stdout (the door's end
    of `pair` also stays open under its own number); the caller answers the ANSI
    question (or the /R one), sees the first game and hangs up. Returns (exit code, what
    the caller got, stderr)."""
    question, prompt = prompts_of(plain)
    caller, door_end = pair or socket.socketpair()
    run_env = dict(os.environ)
    run_env.pop("ZORBELIN_LOG", None)
    run_env.update(env or {})
    door = subprocess.Popen(["sh", "-c", command], cwd=cwd, stdin=door_end, stdout=door_end, stderr=subprocess.PIPE,
                            env=run_env, pass_fds=(door_end.fileno(),) if pair else ())
    door_end.close()
    got = b""
    caller.settimeout(10)
    end = time.monotonic() + 15
    answered = False
    try:
        while time.monotonic() < end:
            data = caller.recv(4096)
            if not data:
                break
            got += data
            if not answered and question in got:
                caller.sendall(b"K")
                answered = True
            if answered and prompt in got:
                break
    except socket.timeout:
        pass
    caller.close()
    _, err = door.communicate(timeout=15)
    return door.returncode, got, err.decode(errors="replace")


def hjson(text):
    """`text` read as Hjson, as ENiGMA reads its menu files."""
    done = subprocess.run(["hjson-cli", "-j"], input=text.encode(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=30)
    h.check(done.returncode == 0, "not Hjson (%s): %s" % (done.stdout.decode(errors="replace")[:300], text))
    return json.loads(done.stdout)


def enigma_entry(text, command="ZORB"):
    """cmd, args and cwd of an ENiGMA example's door entry; its comment's menu item must
    read as Hjson and lead to the entry."""
    entries = hjson(text)
    h.check(len(entries) == 1, "one entry: %r" % entries)
    (name, entry), = entries.items()
    item = "\n".join(l[len("//     "):] for l in text.splitlines() if l.startswith("//     "))
    action = hjson(item)["submit"][0]
    h.check(action == {"value": {"command": command}, "action": "@menu:" + name}, "the menu item: %r" % action)
    config = entry["config"]
    return config["cmd"], config["args"], config["cwd"]


def visit_on_pty(args, cwd, caller_socket=None, plain=False):
    """Runs the door on a pty, as ENiGMA's node-pty does. The caller is the pty, or
    `caller_socket`'s first connection when given; the caller answers the ANSI question
    (or the /R one) and hangs up at the first game. Returns (what the caller got, what
    the pty showed)."""
    question, prompt = prompts_of(plain)
    master, slave = pty.openpty()
    env = dict(os.environ, TERM="xterm")
    env.pop("ZORBELIN_LOG", None)
    door = subprocess.Popen(args, cwd=cwd, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env,
                            start_new_session=True)
    os.close(slave)
    caller = None
    if caller_socket is not None:
        caller_socket.settimeout(10)
        caller, _ = caller_socket.accept()
    got, shown = b"", b""
    answered = False
    end = time.monotonic() + 15
    while time.monotonic() < end and not (answered and prompt in got):
        ready, _, _ = select.select([master] + ([caller] if caller else []), [], [], 0.1)
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            shown += data
            if caller is None:
                got += data
        if caller in ready:
            data = caller.recv(4096)
            if not data:
                break
            got += data
        if not answered and question in got:
            if caller is None:
                os.write(master, b"K")
            else:
                caller.sendall(b"K")
            answered = True
    if caller is not None:
        caller.close()
    os.close(master)
    door.wait(timeout=15)
    return got, shown


def readme_matches_the_examples(source):
    """The README's lines for Synchronet, Mystic and ENiGMA are the examples' lines."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    synchronet = [l.split("Command Line", 1)[1].strip() for l in example(source, "synchronet.txt").splitlines()
                  if l.strip().startswith("Command Line")]
    for line in re.findall(r"`(/path/to/zorbelin /D2 [^`]*)`", readme):
        h.check(line.replace("/path/to/", "/usr/local/bin/") in synchronet,
                "README's Synchronet line %r is not in synchronet.txt %r" % (line, synchronet))
    mystic = re.findall(r"`(cd /mystic/doors/zorbelin [^`]*)`", readme)
    h.check(mystic and all(("Data      " + l) in example(source, "mystic.txt") for l in mystic),
            "README's Mystic data line %r is not in mystic.txt" % mystic)
    blocks = re.findall(r"```hjson\n(.*?)```", readme, re.S)
    h.check(len(blocks) == 2 and blocks[0] in example(source, "enigma-stdio.hjson"),
            "README's ENiGMA block is not enigma-stdio.hjson's entry")
    for text in (blocks[1], example(source, "README.md").split("```hjson\n", 1)[1].split("```", 1)[0]):
        h.check(hjson(text) == {"submit": [{"value": {"command": "ZORB"}, "action": "@menu:doorZorbelin"}]},
                "the menu item as the READMEs show it: %r" % text)
    socket_args = re.search(r"`(args: \[[^`]*\])`", readme)
    h.check(socket_args and socket_args.group(1) in example(source, "enigma-socket.hjson"),
            "README's socket args are not enigma-socket.hjson's")


def test(argv):
    paths = h.Paths(argv[:6])
    source = os.path.abspath(argv[6])
    folder = h.DoorFolder(paths)
    try:
        # Mystic: the data line as the menu item holds it, %P the node's temporary folder.
        node = folder.node_dir(1) + "/"
        with open(os.path.join(node, "door32.sys"), "wb") as f:
            f.write(h.door32_sys(0, b"Mystic Caller", 30, 1))
        data = [l.split("Data", 1)[1].strip() for l in example(source, "mystic.txt").splitlines()
                if l.strip().startswith("Data")]
        h.check(data, "mystic.txt has no Data line")
        for line in data:
            command = line.replace("/mystic/doors/zorbelin", folder.dir).replace("/usr/local/bin/zorbelin",
                                                                               paths.program).replace("%P", node)
            plain = line.endswith(" /R")
            code, got, err = visit_on_stdio(command, cwd="/", plain=plain)
            h.check(prompts_of(plain)[1] in got, "Mystic's %r: exit %r, the caller got %r, %s" % (line, code, got[-200:],
                                                                                                   err))
            h.check(not plain or b"\x1b" not in got, "Mystic's %r sent an escape byte: %r" % (line, got[-300:]))
        h.check(any(l.endswith(" /R") for l in data), "mystic.txt has no /R Data line")

        # Envy: the door script run with the node number as $1, its DOOR32.SYS saying
        # local while line 2 names the caller's socket, which the door inherits.
        script = example(source, "envy.txt").split("  #!/bin/sh\n", 1)[1].split("\n\n", 1)[0]
        script = "\n".join(l[2:] for l in script.splitlines())
        temp = os.path.join(folder.base, "envy-temp")
        script_path = os.path.join(folder.base, "zorbelin.sh")
        with open(script_path, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n" + script.replace("/opt/envy/temp", temp).replace("/opt/envy/doors/zorbelin", folder.dir)
                    .replace("/usr/local/bin/zorbelin", paths.program) + "\n")
        pair = socket.socketpair()
        os.makedirs(os.path.join(temp, "2"))
        with open(os.path.join(temp, "2", "door32.sys"), "wb") as f:
            f.write(b"0\r\n%d\r\n38400\r\nEnvy 0.1-release\r\n1\r\nEnvy Caller\r\nEnvy\r\n10\r\n30\r\n1\r\n2\r\n" %
                    pair[1].fileno())
        code, got, err = visit_on_stdio("sh %s 2" % script_path, cwd="/", pair=pair)
        h.check(h.LETTER_PROMPT in got, "Envy's script: exit %r, the caller got %r, %s" % (code, got[-200:], err))

        # ENiGMA: both entries with the drop file (type 2, handle -1, as ENiGMA writes it
        # for every caller) and the port put in.
        drop = os.path.join(folder.node_dir(3), "DOOR32.SYS")
        with open(drop, "wb") as f:
            f.write(h.door32_sys(-1, b"Enigma Caller", 30, 3))
        for name in ("enigma-stdio.hjson", "enigma-socket.hjson", "enigma-reader.hjson"):
            plain = "reader" in name
            cmd, args, cwd = enigma_entry(example(source, name), "ZORBR" if plain else "ZORB")
            listener = socket.socket()
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            args = [a.replace("{dropFilePath}", drop).replace("{srvPort}", str(listener.getsockname()[1])) for a in args]
            cmd = cmd.replace("/usr/local/bin/zorbelin", paths.program)
            by_socket = "socket" in name
            got, shown = visit_on_pty([cmd] + args, cwd.replace("/enigma-bbs/doors/zorbelin", folder.dir),
                                      listener if by_socket else None, plain)
            listener.close()
            h.check(prompts_of(plain)[1] in got, "%s: the caller got %r" % (name, got[-300:]))
            h.check(not plain or b"\x1b" not in got, "%s sent an escape byte: %r" % (name, got[-300:]))
            h.check(not by_socket or shown == b"", "%s: the pty nobody reads shows %r" % (name, shown[-300:]))
        readme_matches_the_examples(source)

        # inetd: the wrapper with its folder and program put in.
        wrapper = os.path.join(folder.base, "zorbelin-inetd")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write(example(source, "zorbelin-inetd.sh").replace("/var/lib/zorbelin/door", folder.dir)
                    .replace("/usr/local/bin/zorbelin", paths.program))
        os.chmod(wrapper, 0o755)
        code, got, err = visit_on_stdio(wrapper, cwd="/")
        h.check(h.LETTER_PROMPT in got and err == "", "the inetd wrapper: exit %r, %r, stderr %r" % (code, got[-200:], err))
        h.check(folder.read("stderr.log") is not None, "the wrapper kept no stderr.log")
        lines = h.log_entries(folder.read("zorbeln.log"))
        # Mystic 2, Envy 1, ENiGMA 3, inetd 1.
        h.check(len(lines) == 7 and lines[-1]["end"] == "carrier_lost", "the visit log: %r" % lines)

        # logrotate: the log renamed away between visits; the next visit starts a new one.
        me = pwd.getpwuid(os.geteuid()).pw_name, grp.getgrgid(os.getegid()).gr_name
        conf = os.path.join(folder.base, "zorbelin.logrotate")
        with open(conf, "w", encoding="utf-8") as f:
            f.write(example(source, "zorbelin.logrotate").replace("/sbbs/xtrn/zorbelin", folder.dir)
                    .replace("su bbs bbs", "su %s %s" % me))
        rotate = shutil.which("logrotate") or "/usr/sbin/logrotate"
        done = subprocess.run([rotate, "-f", "-s", os.path.join(folder.base, "state"), conf],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        h.check(done.returncode == 0 and folder.read("zorbeln.log") is None and folder.read("zorbeln.log.1"),
                "logrotate: %d %r, %r" % (done.returncode, done.stdout, os.listdir(folder.dir)))
        visit_on_stdio(wrapper, cwd="/")
        h.check(len(h.log_entries(folder.read("zorbeln.log"))) == 1 and
                len(h.log_entries(folder.read("zorbeln.log.1"))) == 7, "after the rotation: %r" % os.listdir(folder.dir))

        # systemd reads the units (with the program paths put in) without a complaint.
        units = os.path.join(folder.base, "units")
        os.mkdir(units)
        for name in ("zorbelin-telnet.socket", "zorbelin-telnet@.service", "zorbelin-season.service",
                     "zorbelin-season.timer"):
            with open(os.path.join(units, name), "w", encoding="utf-8") as f:
                f.write(example(source, name).replace("/usr/local/bin/zorbeln-reg", paths.register_tool)
                        .replace("/usr/local/bin/zorbelin", paths.program))
        analyze = shutil.which("systemd-analyze")
        if analyze:
            done = subprocess.run([analyze, "verify", "--man=no"] +
                                  [os.path.join(units, n) for n in ("zorbelin-season.timer", "zorbelin-season.service")],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            h.check(done.returncode == 0 and done.stdout.strip() == b"", "systemd-analyze: %r" % done.stdout)
        cron = [l for l in example(source, "zorbelin-season.cron").splitlines() if l and not l.startswith("#")]
        h.check(len(cron) == 1 and cron[0].split()[:6] == ["5", "0", "1", "*", "*", "bbs"], "the cron line: %r" % cron)
    finally:
        folder.remove()


if __name__ == "__main__":
    h.run_main(lambda: test(sys.argv))
