#!/usr/bin/env python3
"""Drives the overwrite question and the help pauses through a real
pseudo-terminal, and checks that the terminal is left as it was found."""
import os
import select
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "toolkit"))
from runs import read_bytes, work_dir, write_bytes  # noqa: E402


def run_on_pty(binary, args, cwd, script):
    """Runs binary on a new pty; `script` is a list of (text to wait for,
    keys to send). Returns (exit status, everything the program wrote,
    terminal attributes after the run)."""
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    proc = subprocess.Popen([binary] + args, cwd=cwd, stdin=slave, stdout=slave,
                            stderr=slave, close_fds=True)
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


def help_pauses(binary, work):
    """A key continues past the first pause, Esc at the second ends the run
    with status 2, and the prompt is drawn in bright white."""
    prompt = "options continue -- press any key, Esc to abort"
    status, seen, before, after = run_on_pty(
        binary, ["/?"], work, [(prompt, " "), (prompt, "\x1b")])
    check(status == 2, "status %d" % status)
    check(b"Escape pressed.  Aborting..." in seen, "no abort line")
    check(b"/REFLOW    says to reflow" in seen, "screen 2 not shown")
    check(b"/FROM ASCII specifies" not in seen, "screen 3 shown after Esc")
    check(b"\x1b[1;37;40m" in seen, "prompt not bright")
    check(before == after, "terminal modes not restored")


CASES = [
    ("pty overwrite question", overwrite_question),
    ("pty quit at the overwrite question", quit_at_question),
    ("pty help pauses", help_pauses),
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
