#!/usr/bin/env python3
"""Runs the real binary on case directories and compares results byte for byte.

A case directory holds:
  args           command-line words, one per line (passed as argv, no shell)
  stdin          optional bytes fed to standard input (the keys)
  in/            files copied into a fresh working directory first
  expect/status  the exit status
  expect/stdout  the console output
  expect/files/  files that must exist afterwards besides those of in/
  expect/removed optional: names of in/ files that must be gone

A .DEF file the program writes begins with "; NAME created mm-dd-yyyy", the
date of the run. A written file whose first line holds today's date (the
local date at the start or the end of the run) is compared, and stored by
--update, with MM-DD-YYYY in its place; so is the date of an expected file.

Usage: run_e2e.py [--update] BINARY CASES_DIR [FILTER]
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "toolkit"))
from runs import first_difference, read_bytes, snapshot, work_dir  # noqa: E402


DATE_MASK = b"MM-DD-YYYY"
DEF_FIRST_LINE = re.compile(rb"\A(; [^\r\n]* created )(\d\d-\d\d-\d\d\d\d)(\r\n)")


def mask_def_date(data, dates=None):
    """The first line of a generated .DEF file with its date masked: any date
    (dates None), or one of `dates`."""
    if not data:
        return data
    m = DEF_FIRST_LINE.match(data)
    if not m or (dates is not None and m.group(2) not in dates):
        return data
    return m.group(1) + DATE_MASK + m.group(3) + data[m.end():]


def local_date():
    return datetime.datetime.now().strftime("%m-%d-%Y").encode()


def run_case(binary, case_dir, update):
    args_text = read_bytes(os.path.join(case_dir, "args")).decode("latin-1")
    args = [line for line in args_text.split("\n")]
    if args and args[-1] == "":
        args.pop()
    stdin = read_bytes(os.path.join(case_dir, "stdin"))
    with work_dir("folioset-e2e-") as work:
        in_dir = os.path.join(case_dir, "in")
        if os.path.isdir(in_dir):
            shutil.copytree(in_dir, work, dirs_exist_ok=True, symlinks=True)
        dates = {local_date()}
        before = {k: mask_def_date(v, dates) for k, v in snapshot(work).items()}
        # Keys come from a file, not a pipe: a poll must see them at once.
        with tempfile.TemporaryFile() as keys:
            keys.write(stdin)
            keys.seek(0)
            proc = subprocess.run([binary] + args, cwd=work, stdin=keys,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        dates.add(local_date())
        after = {k: mask_def_date(v, dates) for k, v in snapshot(work).items()}
        produced = {k: v for k, v in after.items() if before.get(k, b"\0missing") != v}
        removed = sorted(k for k in before if k not in after)
        expect = os.path.join(case_dir, "expect")
        if update:
            shutil.rmtree(expect, ignore_errors=True)
            os.makedirs(os.path.join(expect, "files"))
            with open(os.path.join(expect, "status"), "w") as f:
                f.write("%d\n" % proc.returncode)
            with open(os.path.join(expect, "stdout"), "wb") as f:
                f.write(proc.stdout)
            for name, data in produced.items():
                dest = os.path.join(expect, "files", name)
                os.makedirs(os.path.dirname(dest), exist_ok=True)
                with open(dest, "wb") as f:
                    f.write(data or b"")
            if removed:
                with open(os.path.join(expect, "removed"), "w") as f:
                    f.write("".join(name + "\n" for name in removed))
            return []
        problems = []
        want_status = int(read_bytes(os.path.join(expect, "status"), b"0").strip() or b"0")
        if proc.returncode != want_status:
            problems.append("status %d, expected %d" % (proc.returncode, want_status))
        want_stdout = read_bytes(os.path.join(expect, "stdout"))
        if proc.stdout != want_stdout:
            problems.append("stdout differs:\n" + first_difference(want_stdout, proc.stdout))
        if proc.stderr:
            problems.append("stderr: %r" % proc.stderr[:500])
        want_files = {k: mask_def_date(v) for k, v in snapshot(os.path.join(expect, "files")).items()} \
            if os.path.isdir(os.path.join(expect, "files")) else {}
        for name, data in want_files.items():
            if name not in after:
                problems.append("missing file %s" % name)
            elif after[name] != data:
                problems.append("file %s differs:\n%s" % (name, first_difference(data, after[name])))
        for name in produced:
            if name not in want_files:
                problems.append("unexpected file %s" % name)
        want_removed = [l for l in read_bytes(os.path.join(expect, "removed")).decode().split("\n") if l]
        if sorted(want_removed) != removed:
            problems.append("removed %s, expected %s" % (removed, sorted(want_removed)))
        return problems


def main():
    argv = sys.argv[1:]
    update = "--update" in argv
    argv = [a for a in argv if a != "--update"]
    if len(argv) < 2:
        print(__doc__)
        return 2
    binary, cases = os.path.abspath(argv[0]), argv[1]
    pattern = argv[2] if len(argv) > 2 else ""
    names = sorted(n for n in os.listdir(cases)
                   if os.path.isdir(os.path.join(cases, n)) and pattern in n)
    failed = 0
    for name in names:
        problems = run_case(binary, os.path.join(cases, name), update)
        if problems:
            failed += 1
            print("FAIL %s" % name)
            for p in problems:
                print("  " + p.replace("\n", "\n  "))
        else:
            print("ok   %s" % name)
    print("%d passed, %d failed" % (len(names) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
