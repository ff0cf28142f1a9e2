#!/usr/bin/env python3
"""Drives the overwrite question and the help pauses through a real
pseudo-terminal, and checks that the terminal is left as it was found."""
import os
import re
import select
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "toolkit"))
from runs import read_bytes, work_dir, write_bytes  # noqa: E402


# A terminal that knows cursor movement and takes bold, whatever the
# environment the tests run in.
TERMINAL = {"TERM": "xterm"}


def run_on_pty(binary, args, cwd, script, env=None):
    """Runs binary on a new pty; `script` is a list of (text to wait for,
    keys to send). Returns (exit status, everything the program wrote,
    terminal attributes after the run)."""
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    environment = {k: v for k, v in os.environ.items() if k not in ("TERM", "NO_COLOR")}
    environment.update(TERMINAL if env is None else env)
    proc = subprocess.Popen([binary] + args, cwd=cwd, stdin=slave, stdout=slave,
                            stderr=slave, close_fds=True, env=environment)
    seen = b""
    deadline = time.time() + 20

    def read_some(timeout):
        nonlocal seen
        ready, _, _ = select.select([master], [], [], timeout)
        if ready:
            try:
                seen += os.read(master, 4096)
            except OSError:
                pass

    for wait_for, keys in script:
        while wait_for.encode() not in seen:
            if time.time() > deadline:
                proc.kill()
                raise AssertionError("timed out waiting for %r; got %r" % (wait_for, seen[-300:]))
            read_some(0.1)
        seen_upto = len(seen)
        time.sleep(0.05)
        os.write(master, keys.encode())
        # Only later text may satisfy the next wait.
        seen = seen[:seen_upto].replace(wait_for.encode(), b"") + seen[seen_upto:]
    status = proc.wait(timeout=20)
    read_some(0.2)
    after = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)
    return status, seen, before, after


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def write(work, name, data):
    write_bytes(os.path.join(work, name), data)


def read(work, name):
    return read_bytes(os.path.join(work, name), None)


def overwrite_question(binary, work):
    """The question asked twice (a wrong key), then answered with "o"."""
    write(work, "out.prn", b"old contents")
    status, seen, before, after = run_on_pty(
        binary, ["in.txt", "out.prn"], work,
        [("Overwrite or Quit (O,Q)? ", "x"), ("Overwrite or Quit (O,Q)? ", "o")])
    check(status == 0, "status %d" % status)
    check(seen.count(b"already exists.") == 2, "question not asked twice")
    data = read(work, "out.prn")
    check(b"alpha" in data and b"old contents" not in data, "output not replaced")
    check(before == after, "terminal modes not restored")


def quit_at_question(binary, work):
    """"q" leaves the file untouched."""
    write(work, "out.prn", b"kept contents")
    status, seen, before, after = run_on_pty(
        binary, ["in.txt", "out.prn"], work, [("Overwrite or Quit (O,Q)? ", "q")])
    check(status == 1, "status %d" % status)
    check(read(work, "out.prn") == b"kept contents", "file changed")
    check(before == after, "terminal modes not restored")


# Sequences that would wipe the user's screen or jump to a place on it.
WIPES = re.compile(rb"\x1b\[[0-9;]*[Hf]|\x1b\[[0-9]*J(?<!\x1b\[J)|\x1bc")


def check_no_wipes(seen):
    found = WIPES.search(seen)
    check(found is None, "screen-wide sequence %r" % (found.group(0) if found else b""))


def help_pauses(binary, work):
    """A key continues past the first pause, Esc at the second ends the run
    with status 2, and the prompt is drawn in bold on the terminal's own
    background, then erased from its line; nothing is cleared."""
    prompt = "options continue -- press any key, Esc to abort"
    status, seen, before, after = run_on_pty(
        binary, ["/?"], work, [(prompt, " "), (prompt, "\x1b")])
    check(status == 2, "status %d" % status)
    check(b"Escape pressed.  Aborting..." in seen, "no abort line")
    check(b"/REFLOW    says to reflow" in seen, "screen 2 not shown")
    check(b"/FROM ASCII specifies" not in seen, "screen 3 shown after Esc")
    # The prompt's words are taken out of `seen` once waited for.
    check(b"\x1b[1m\x1b[0m" in seen, "prompt not bold")
    check(b"\x1b[0m\r\x1b[K" in seen, "prompt not erased from its line")
    check(b"40m" not in seen, "a background colour was set")
    check_no_wipes(seen)
    check(before == after, "terminal modes not restored")


def runs_below_earlier_output(binary, work):
    """A run, a refusal and the help leave the screen as it was: no clear, no
    absolute move; the progress line is rewritten in place."""
    write(work, "many.txt", b"".join(b"line %d\r\n" % i for i in range(300)))
    status, seen, _, _ = run_on_pty(binary, ["many.txt", "many.prn", "/OVERWRITE"], work, [])
    check(status == 0, "status %d" % status)
    check(b"\rPreparing page 2 of 3 \x1b[K" in seen, "progress not rewritten in place")
    check_no_wipes(seen)
    prompt = "options continue -- press any key, Esc to abort"
    status, seen, _, _ = run_on_pty(binary, ["missing.txt", "x.prn"], work,
                                    [(prompt, " "), (prompt, " "), (prompt, " "), (prompt, " ")])
    check(status == 1 and b"Could not find MISSING.TXT" in seen, "no refusal")
    check_no_wipes(seen)


def data_error_row_is_replaced(binary, work):
    """The second data error goes back up over the first one's two lines and
    erases them, instead of jumping to row 15 of the screen."""
    write(work, "bad.csv", b"1,2\r\n3\r\n4\r\n5,6\r\n")
    write(work, "bad.def", b"N 3 0 3 A\r\nN 3 0 3 B\r\n")
    status, seen, _, _ = run_on_pty(
        binary, ["bad.csv", "bad.prn", "/OVERWRITE", "/FROM", "ASCII", "/DEF=bad.def", "/SKIP"],
        work, [])
    check(status == 0, "status %d" % status)
    first = seen.find(b"Error: Missing delimiter.  Record:  2")
    second = seen.find(b"Error: Missing delimiter.  Record:  3")
    check(0 <= first < second, "errors missing")
    check(seen[first:second].endswith(b"\r\x1b[2A\x1b[J"), "second error does not replace the first")
    check_no_wipes(seen)


def no_color_and_dumb_terminals(binary, work):
    """NO_COLOR drops bold but keeps the line editing; TERM=dumb and no TERM
    get no escape sequence at all."""
    prompt = "options continue -- press any key, Esc to abort"
    script = [(prompt, " ")] * 4
    status, seen, _, _ = run_on_pty(binary, ["/?"], work, script,
                                    env={"TERM": "xterm", "NO_COLOR": "1"})
    check(status == 0, "status %d" % status)
    check(b"\x1b[1m" not in seen and b"\x1b[0m" not in seen, "emphasis despite NO_COLOR")
    check(b"\r\x1b[K" in seen, "prompt not erased under NO_COLOR")
    for env in ({"TERM": "dumb"}, {}):
        status, seen, _, _ = run_on_pty(binary, ["/?"], work, script, env=env)
        check(status == 0, "status %d" % status)
        check(b"\x1b" not in seen, "escape sequence for %r" % env)
        status, seen, _, _ = run_on_pty(binary, ["many.txt", "many.prn", "/OVERWRITE"], work, [],
                                        env=env)
        check(status == 0 and b"\x1b" not in seen, "escape sequence in a run for %r" % env)


CASES = [
    ("pty overwrite question", overwrite_question),
    ("pty quit at the overwrite question", quit_at_question),
    ("pty help pauses", help_pauses),
    ("pty runs below earlier output", runs_below_earlier_output),
    ("pty data error row is replaced", data_error_row_is_replaced),
    ("pty NO_COLOR and dumb terminals", no_color_and_dumb_terminals),
]


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = 0
    with work_dir("folioset-pty-") as work:
        write(work, "in.txt", b"alpha\r\nbeta\r\n")
        for name, case in CASES:
            try:
                case(binary, work)
                print("ok   " + name)
            except AssertionError as e:
                failures += 1
                print("FAIL %s: %s" % (name, e))
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
