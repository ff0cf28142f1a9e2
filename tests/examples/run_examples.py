#!/usr/bin/env python3
"""Runs every example command of examples/README.md and compares its files.

The commands are the lines beginning with "$ " inside the ```sh blocks of
the README (a line ending in a backslash continues on the next one). Each is
run by /bin/sh exactly as written, in a fresh temporary copy of the examples
directory, with the folioset under test first on PATH and standard input
empty. A command must end with status 0 and print nothing on standard
error. Every file it creates or changes must equal examples/expected/<name>
byte for byte, and every file in expected/ must come from some command.

A PDF file (a name ending in .pdf) carries the date of the run; it is
compared by what poppler's tools read from it: its page count, page size and
the words of every line of every page, stored as expected/<name>.words.

A generated .DEF file begins with "; NAME created mm-dd-yyyy", the date of
the run. The stored file holds MM-DD-YYYY there; the date written must be
today's (the local date at the start or at the end of the run) and is
replaced by MM-DD-YYYY before the comparison.

Usage: run_examples.py [--update] FOLIOSET EXAMPLES_DIR
  --update  store the files produced as the new expected/ (check them by
            hand before committing).
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "toolkit"))
from runs import first_difference, snapshot, work_dir  # noqa: E402

DATE_MASK = b"MM-DD-YYYY"
DEF_FIRST_LINE = re.compile(rb"\A(; [^\r\n]* created )(\d\d-\d\d-\d\d\d\d)(\r\n)")


def read_commands(readme_path):
    commands = []
    in_block = False
    pending = None
    with open(readme_path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("```"):
                in_block = (not in_block) and line.strip() == "```sh"
                continue
            if not in_block:
                continue
            if pending is not None:
                pending += "\n" + line
            elif line.startswith("$ "):
                pending = line[2:]
            else:
                continue
            if not pending.endswith("\\"):
                commands.append(pending)
                pending = None
    return commands


def mask_def_date(data, dates):
    """Replaces the run date in a generated .DEF file's first line by the mask."""
    m = DEF_FIRST_LINE.match(data)
    if not m or m.group(2) not in dates:
        return data
    return m.group(1) + DATE_MASK + m.group(3) + data[m.end():]


def pdf_words(data):
    """What a reader sees of a PDF: pages, size and the words of each line."""
    with tempfile.NamedTemporaryFile(suffix=".pdf") as f:
        f.write(data)
        f.flush()
        info = subprocess.run(["pdfinfo", f.name], stdout=subprocess.PIPE,
                              check=True).stdout.decode("utf-8", "replace")
        text = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", f.name, "-"],
                              stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
    fields = dict(line.split(":", 1) for line in info.splitlines() if ":" in line)
    out = ["pages: " + fields["Pages"].strip(), "size: " + fields["Page size"].strip()]
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    for number, page in enumerate(pages, 1):
        out.append("page %d" % number)
        out += [" ".join(line.split()) for line in page.splitlines() if line.split()]
    return ("\n".join(out) + "\n").encode("utf-8")


def local_date():
    return datetime.datetime.now().strftime("%m-%d-%Y").encode()


def run_command(command, binary, examples):
    """Runs one command in a copy of the examples; returns (status, stderr, files)."""
    with work_dir("folioset-examples-") as work:
        copy = os.path.join(work, "examples")
        # Leave out expected/ and any result of an earlier run by hand, which
        # would otherwise make the command ask before overwriting it.
        results = set(os.listdir(os.path.join(examples, "expected"))) \
            if os.path.isdir(os.path.join(examples, "expected")) else set()
        shutil.copytree(examples, copy, ignore=lambda d, names: [
            n for n in names if d == examples and (n == "expected" or n in results)])
        for dirpath, _, filenames in os.walk(copy):
            for name in filenames:
                os.chmod(os.path.join(dirpath, name), 0o644)
        bindir = os.path.join(work, "bin")
        os.mkdir(bindir)
        os.symlink(binary, os.path.join(bindir, "folioset"))
        env = dict(os.environ)
        env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
        before = snapshot(copy)
        dates = {local_date()}
        proc = subprocess.run(["/bin/sh", "-c", command], cwd=copy, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120)
        dates.add(local_date())
        after = snapshot(copy)
        produced = {}
        for name, data in after.items():
            if before.get(name) == data:
                continue
            if name.lower().endswith(".pdf"):
                produced[name + ".words"] = pdf_words(data)
            else:
                produced[name] = mask_def_date(data, dates)
        return proc.returncode, proc.stderr, produced


def main():
    argv = sys.argv[1:]
    update = "--update" in argv
    argv = [a for a in argv if a != "--update"]
    if len(argv) != 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(argv[0])
    examples = os.path.abspath(argv[1])
    expected_dir = os.path.join(examples, "expected")
    commands = read_commands(os.path.join(examples, "README.md"))
    if not commands:
        print("FAIL no example commands found in README.md")
        return 1

    failures = 0
    seen = {}
    for command in commands:
        status, stderr, produced = run_command(command, binary, examples)
        problems = []
        if status != 0:
            problems.append("exit status %d" % status)
        if stderr:
            problems.append("standard error: %r" % stderr[:300])
        if not produced:
            problems.append("no file written")
        for name, data in sorted(produced.items()):
            if name in seen:
                problems.append("%s is written by two examples" % name)
            seen[name] = data
            if update:
                continue
            path = os.path.join(expected_dir, name)
            if not os.path.isfile(path):
                problems.append("unexpected file %s" % name)
                continue
            with open(path, "rb") as f:
                want = f.read()
            if want != data:
                problems.append("%s differs:\n%s" % (name, first_difference(want, data, "      ")))
        short = command if len(command) < 70 else command[:67] + "..."
        if problems:
            failures += 1
            print("FAIL %s" % short)
            for p in problems:
                print("    " + p)
        else:
            print("ok   %s" % short)

    if update:
        shutil.rmtree(expected_dir, ignore_errors=True)
        for name, data in seen.items():
            path = os.path.join(expected_dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        print("stored %d files in %s; check them by hand" % (len(seen), expected_dir))
        return 1 if failures else 0

    stale = sorted(set(snapshot(expected_dir)) - set(seen)) if os.path.isdir(expected_dir) else []
    for name in stale:
        failures += 1
        print("FAIL expected/%s is written by no example" % name)
    print("%d commands, %d failures" % (len(commands), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
