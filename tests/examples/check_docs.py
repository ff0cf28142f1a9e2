#!/usr/bin/env python3
"""Checks the man page and the installation.

  check_docs.py manpage PAGE VERSION FOLIOSET
      PAGE is the configured folioset.1. groff -ww -man -z must accept it
      without a single warning; the page must carry VERSION in its .TH line,
      the same version the program shows in its help banner, and name every
      option and pseudo-variable of the program. When man(1) is there,
      "man -l" must render it. Without groff the check is skipped (status 77).

  check_docs.py install CMAKE BUILD_DIR
      "CMAKE --install BUILD_DIR --prefix TMP" must install bin/folioset (an
      executable) and share/man/man1/folioset.1.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# Every option word the program accepts, and the label pseudo-variables.
OPTION_WORDS = [
    "HELP", "/HELP", "/?", "--help", "-h", "--version", "/VERSION", "/WRAP", "/-WRAP", "/REFLOW", "/INDENT=", "/COLS=",
    "/COLUMNS=", "/Cfile", "/LINES=", "/PAGE=", "/OVERWRITE", "/-OVERWRITE",
    "/OVERASK", "/WID=", "/WIDTH=", "/EJECT", "/-EJECT", "/DELIM", "/HEADER",
    "/FOOTER", "/TITLET", "/TITLEB", "/SETUP", "/RESET", "/FROM ASCII",
    "/FROM DELIM", "/FROM DBF", "/FROM DBASE", "/DEF=", "/SKIP", "/MISSING",
    "/ABORT", "/GAP", "/USEDEF", "/-USEDEF", "/NAMES", "/-NAMES", "/TALLY", "/-TALLY", "/SUM=",
    "/BREAK=", "/PRINT=", "/CHARSET=", "/TABS=", "/PDF", "/-PDF", "/PAPER=",
    "/LANDSCAPE", "/-LANDSCAPE", "/FONT=", "PAPERSIZE",
    "^B", "^C", "^D", "^T", "^A", "^I", "^N", "{TEMP}.TXT",
]


def check_manpage(page, version, folioset):
    groff = shutil.which("groff")
    if not groff:
        print("SKIP groff is not installed; install groff (Debian: groff-base) "
              "to check the man page")
        return SKIP
    problems = []
    proc = subprocess.run([groff, "-ww", "-man", "-z", page],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if proc.returncode != 0 or proc.stderr:
        problems.append("groff -ww -man -z: status %d\n%s"
                        % (proc.returncode, proc.stderr.decode(errors="replace")))

    with open(page, encoding="utf-8") as f:
        source = f.read()
    th = re.search(r'^\.TH FOLIOSET 1 "[^"]*" "folioset ([^"]*)"', source, re.M)
    if not th:
        problems.append("no .TH line naming the version")
    elif th.group(1) != version:
        problems.append(".TH shows version %r, the project's is %r" % (th.group(1), version))

    help_run = subprocess.run([folioset, "/?"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=60)
    banner_versions = re.findall(rb"\d+\.\d+\.\d+", help_run.stdout.split(b"\n  FOLIOSET infile")[0])
    if version.encode() not in banner_versions:
        problems.append("the help banner does not show version %s" % version)

    env = dict(os.environ, MANWIDTH="80", LC_ALL="C")
    ascii_text = subprocess.run([groff, "-man", "-Tascii", "-P-c", "-P-b", "-P-u", page],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=env).stdout.decode("ascii", errors="replace")
    ascii_text = " ".join(ascii_text.split())
    missing = [w for w in OPTION_WORDS if w not in ascii_text]
    if missing:
        problems.append("the rendered page does not mention: %s" % " ".join(missing))

    man = shutil.which("man")
    if man:
        rendered = subprocess.run([man, "-l", page], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env)
        text = rendered.stdout.decode(errors="replace")
        if rendered.returncode != 0 or "FOLIOSET(1)" not in text or "NAME" not in text:
            problems.append("man -l: status %d, %d characters of output\n%s"
                            % (rendered.returncode, len(text),
                               rendered.stderr.decode(errors="replace")))
    else:
        print("note: man is not installed; man -l not tried")

    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("ok   man page %s (version %s)" % (page, version))
    return 1 if problems else 0


def check_install(cmake, build_dir):
    prefix = tempfile.mkdtemp(prefix="folioset-install-")
    try:
        proc = subprocess.run([cmake, "--install", build_dir, "--prefix", prefix],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        problems = []
        if proc.returncode != 0:
            problems.append("cmake --install: status %d\n%s"
                            % (proc.returncode, proc.stdout.decode(errors="replace")))
        binary = os.path.join(prefix, "bin", "folioset")
        page = os.path.join(prefix, "share", "man", "man1", "folioset.1")
        if not (os.path.isfile(binary) and os.access(binary, os.X_OK)):
            problems.append("bin/folioset was not installed as an executable")
        if not os.path.isfile(page):
            problems.append("share/man/man1/folioset.1 was not installed")
        else:
            with open(page, encoding="utf-8") as f:
                if "@PROJECT_VERSION@" in f.read():
                    problems.append("the installed man page still holds @PROJECT_VERSION@")
        for p in problems:
            print("FAIL " + p)
        if not problems:
            print("ok   installed bin/folioset and share/man/man1/folioset.1")
        return 1 if problems else 0
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def main():
    argv = sys.argv[1:]
    if len(argv) == 4 and argv[0] == "manpage":
        return check_manpage(argv[1], argv[2], argv[3])
    if len(argv) == 3 and argv[0] == "install":
        return check_install(argv[1], argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
