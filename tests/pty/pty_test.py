#!/usr/bin/env python3
"""Drives the overwrite question and the help pauses through a real
pseudo-terminal, and checks that the terminal is left as it was found."""
import os
import select
import subprocess
import sys
import tempfile
import termios
import time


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


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = 0
    tests = 0
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "in.txt"), "wb") as f:
            f.write(b"alpha\r\nbeta\r\n")

        # The question asked twice (a wrong key), then answered with "o".
        with open(os.path.join(work, "out.prn"), "wb") as f:
            f.write(b"old contents")
        tests += 1
        try:
            status, seen, before, after = run_on_pty(
                binary, ["in.txt", "out.prn"], work,
                [("Overwrite or Quit (O,Q)? ", "x"), ("Overwrite or Quit (O,Q)? ", "o")])
            check(status == 0, "overwrite: status %d" % status)
            check(seen.count(b"already exists.") == 2, "overwrite: question not asked twice")
            with open(os.path.join(work, "out.prn"), "rb") as f:
                data = f.read()
            check(b"alpha" in data and b"old contents" not in data, "overwrite: output not replaced")
            check(before == after, "overwrite: terminal modes not restored")
            print("ok   pty overwrite question")
        except AssertionError as e:
            failures += 1
            print("FAIL pty overwrite question: %s" % e)

        # "q" leaves the file untouched.
        tests += 1
        try:
            status, seen, before, after = run_on_pty(
                binary, ["in.txt", "out.prn"], work, [("Overwrite or Quit (O,Q)? ", "q")])
            with open(os.path.join(work, "out.prn"), "rb") as f:
                data = f.read()
            check(status == 1, "quit: status %d" % status)
            check(b"alpha" in data, "quit: file changed")
            check(before == after, "quit: terminal modes not restored")
            print("ok   pty quit at the overwrite question")
        except AssertionError as e:
            failures += 1
            print("FAIL pty quit at the overwrite question: %s" % e)

        # Help: a key continues past the first pause, Esc at the second ends
        # the run with status 2 and the prompt is drawn in bright white.
        tests += 1
        try:
            prompt = "options continue -- press any key, Esc to abort"
            status, seen, before, after = run_on_pty(
                binary, ["/?"], work, [(prompt, " "), (prompt, "\x1b")])
            check(status == 2, "help: status %d" % status)
            check(b"Escape pressed.  Aborting..." in seen, "help: no abort line")
            check(b"/REFLOW    says to reflow" in seen, "help: screen 2 not shown")
            check(b"/FROM ASCII specifies" not in seen, "help: screen 3 shown after Esc")
            check(b"\x1b[1;37;40m" in seen, "help: prompt not bright")
            check(before == after, "help: terminal modes not restored")
            print("ok   pty help pauses")
        except AssertionError as e:
            failures += 1
            print("FAIL pty help pauses: %s" % e)

    print("%d passed, %d failed" % (tests - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
