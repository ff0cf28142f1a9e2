#!/usr/bin/env python3
"""Fault tests: the real binary when the system lets it down or the user
hands it something odd. Every case checks the message, the exit status and
that no file the user still needs is lost.

Faults that must arrive mid-phase come from fault_shim.c, preloaded into the
program: it fails, truncates, grows or signals one file at a chosen byte, or
parks the program there until the test sends it a signal.

Usage: run_faults.py BINARY [FILTER]
Status 0 when every case passed or was skipped (with its reason printed),
1 on a failure, 77 when every case was skipped.
"""
import atexit
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
NOBODY = 65534
WAIT = 120  # seconds any one run may take before the case fails


class Skip(Exception):
    pass


class Fail(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Fail(what)


# ---------------------------------------------------------------- inputs

def text_lines(count, prefix="line"):
    return b"".join(b"%s %07d of the input, with some words to fill the column\r\n"
                    % (prefix.encode(), i) for i in range(1, count + 1))


SMALL = text_lines(150)
BIG = text_lines(60000)  # about 3.8 MB: several reader and writer buffers


# ---------------------------------------------------------------- work dirs

class Work:
    """A fresh directory; with `unprivileged` it belongs to nobody."""

    def __init__(self, unprivileged=False):
        self.path = tempfile.mkdtemp(prefix="folioset-faults-")
        self.unprivileged = unprivileged
        self.mounts = []
        os.chmod(self.path, 0o755)
        if unprivileged:
            os.chown(self.path, NOBODY, NOBODY)

    def p(self, *names):
        return os.path.join(self.path, *names)

    def write(self, name, data, mode=None):
        with open(self.p(name), "wb") as f:
            f.write(data)
        if self.unprivileged:
            os.chown(self.p(name), NOBODY, NOBODY)
        if mode is not None:
            os.chmod(self.p(name), mode)

    def read(self, name):
        with open(self.p(name), "rb") as f:
            return f.read()

    def mkdir(self, name, mode=0o755):
        os.mkdir(self.p(name))
        if self.unprivileged:
            os.chown(self.p(name), NOBODY, NOBODY)
        os.chmod(self.p(name), mode)

    def exists(self, name):
        return os.path.lexists(self.p(name))

    def snapshot(self):
        """Every entry under the directory: file bytes, link targets, dirs."""
        result = {}
        for dirpath, dirnames, filenames in os.walk(self.path):
            for name in dirnames + filenames:
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, self.path)
                if os.path.islink(full):
                    result[rel] = ("link", os.readlink(full))
                elif os.path.isdir(full):
                    result[rel] = ("dir",)
                else:
                    with open(full, "rb") as f:
                        result[rel] = ("file", f.read())
        return result

    def small_tmpfs(self, name, size="256k"):
        """A directory on a tmpfs of `size`; False when nothing can be mounted."""
        self.mkdir(name)
        if os.geteuid() != 0 or shutil.which("mount") is None:
            return False
        mode = "mode=0777" if self.unprivileged else "mode=0755"
        ok = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,%s" % (size, mode),
                             "tmpfs", self.p(name)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if ok:
            self.mounts.append(self.p(name))
        return ok

    def close(self):
        for m in self.mounts:
            subprocess.run(["umount", m], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if shutil.which("chattr"):
            subprocess.run(["chattr", "-R", "-i", self.path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for dirpath, dirnames, _ in os.walk(self.path):
            for d in dirnames:
                full = os.path.join(dirpath, d)
                if not os.path.islink(full):
                    os.chmod(full, 0o755)
        shutil.rmtree(self.path, ignore_errors=True)


# ---------------------------------------------------------------- running

_shim = None


def shim():
    """The fault shim, built once."""
    global _shim
    if _shim is None:
        cc = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
        if cc is None:
            raise Skip("no C compiler for the fault shim")
        out = os.path.join(tempfile.mkdtemp(prefix="folioset-shim-"), "fault_shim.so")
        subprocess.run([cc, "-shared", "-fPIC", "-O1", "-o", out,
                        os.path.join(HERE, "fault_shim.c"), "-ldl"], check=True)
        os.chmod(os.path.dirname(out), 0o755)
        atexit.register(shutil.rmtree, os.path.dirname(out), True)
        _shim = out
    return _shim


def fault_env(**fault):
    env = dict(os.environ)
    env["LD_PRELOAD"] = shim()
    # A sanitizer build wants its runtime first; the shim only passes calls on.
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
    for key, value in fault.items():
        env["FAULT_" + key.upper()] = str(value)
    return env


def unprivileged_prefix():
    if os.geteuid() != 0:
        return []  # permission bits already bind this user
    if shutil.which("setpriv") is None:
        raise Skip("root, and no setpriv to drop the rights that ignore permission bits")
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]


def command(binary, args, unprivileged):
    return (unprivileged_prefix() if unprivileged else []) + [binary] + args


def run(work, args, cwd=None, env=None, keys=b"", unprivileged=False):
    with tempfile.TemporaryFile() as stdin:
        stdin.write(keys)
        stdin.seek(0)
        proc = subprocess.run(command(BINARY, args, unprivileged), cwd=cwd or work.path,
                              stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=env, timeout=WAIT)
    proc.text = proc.stdout.decode("latin-1")
    return proc


def start(work, args, cwd=None, env=None):
    return subprocess.Popen([BINARY] + args, cwd=cwd or work.path, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)


def wait_for(predicate, proc, what):
    """Waits until `predicate` holds while `proc` still runs."""
    deadline = time.monotonic() + WAIT
    while not predicate():
        if proc.poll() is not None:
            raise Fail("the program ended (status %d) before %s" % (proc.returncode, what))
        if time.monotonic() > deadline:
            proc.kill()
            raise Fail("gave up waiting for " + what)
        time.sleep(0.01)


def finish(proc):
    out, err = proc.communicate(timeout=WAIT)
    proc.text = out.decode("latin-1")
    proc.stderr = err
    return proc


def expect(proc, status, message=None):
    check(proc.returncode == status,
          "status %d, expected %d; console ends:\n%s" % (proc.returncode, status, proc.text[-600:]))
    if message is not None:
        check(message in proc.text, "no %r on the console; it ends:\n%s" % (message, proc.text[-600:]))
    check(proc.stderr == b"", "stderr: %r" % proc.stderr[:600])


def expect_refused_untouched(table):
    """Each (files, args, message): the run is refused with the message and
    leaves every file as it was."""
    for files, args, message in table:
        w = Work()
        try:
            for name, data in files.items():
                w.write(name, data)
            before = w.snapshot()
            expect(run(w, args), 1, message)
            check(w.snapshot() == before, "files changed")
        finally:
            w.close()


def clean_output(data, args=("in.txt", "out.prn")):
    """What a run without faults writes for `data`."""
    work = Work()
    try:
        work.write("in.txt", data)
        expect(run(work, list(args)), 0)
        return work.read("out.prn")
    finally:
        work.close()


def records_read(text):
    marker = "Source file has "
    check(marker in text, "no statistics on the console")
    return int(text.split(marker, 1)[1].split()[0])


# ---------------------------------------------------------------- rights

def case_output_directory_read_only():
    w = Work(unprivileged=True)
    try:
        w.write("in.txt", SMALL)
        w.mkdir("ro", 0o555)
        before = w.snapshot()
        p = run(w, ["in.txt", "ro/out.prn"], unprivileged=True)
        expect(p, 1, "Cannot create RO/OUT.PRN: Permission denied")
        check(w.snapshot() == before, "files changed: staging file left or input touched")
    finally:
        w.close()


def case_working_directory_read_only():
    # The staging file lives in the current directory.
    w = Work(unprivileged=True)
    try:
        w.mkdir("ro")
        w.write("ro/in.txt", SMALL)
        os.chmod(w.p("ro"), 0o555)
        before = w.snapshot()
        p = run(w, ["in.txt", "../out.prn"], cwd=w.p("ro"), unprivileged=True)
        expect(p, 1, "Cannot create {TEMP}.TXT: Permission denied")
        check(w.snapshot() == before, "files changed")
    finally:
        w.close()


def case_output_file_read_only():
    # Unasked, a write-protected output file is kept. Asked to overwrite, the
    # directory's rights decide, as for any file removed there: it is either
    # replaced by a complete output or refused and kept, never lost.
    w = Work(unprivileged=True)
    try:
        w.write("in.txt", SMALL)
        w.write("out.prn", b"precious\r\n", mode=0o444)
        p = run(w, ["in.txt", "out.prn"], unprivileged=True)
        expect(p, 1, "Output file OUT.PRN already exists.")
        check(w.read("out.prn") == b"precious\r\n", "kept file changed")
        p = run(w, ["in.txt", "out.prn", "/OVERWRITE"], unprivileged=True)
        if p.returncode == 0:
            check(w.read("out.prn") == clean_output(SMALL), "replacement output incomplete")
            check(stat.S_IMODE(os.stat(w.p("out.prn")).st_mode) == 0o444,
                  "the replaced file's rights were not kept")
        else:
            expect(p, 1, "Could not replace output file OUT.PRN")
            check(w.read("out.prn") == b"precious\r\n", "refused file changed")
        check(not w.exists("{TEMP}.TXT"), "staging file left")
    finally:
        w.close()


def case_output_file_in_read_only_directory():
    w = Work(unprivileged=True)
    try:
        w.write("in.txt", SMALL)
        w.mkdir("ro")
        w.write("ro/out.prn", b"precious\r\n")
        os.chmod(w.p("ro"), 0o555)
        before = w.snapshot()
        p = run(w, ["in.txt", "ro/out.prn", "/OVERWRITE"], unprivileged=True)
        expect(p, 1, "Could not replace output file RO/OUT.PRN: Permission denied")
        check(w.snapshot() == before, "files changed")
    finally:
        w.close()


def case_output_file_immutable():
    if os.geteuid() != 0 or shutil.which("chattr") is None:
        raise Skip("needs root and chattr")
    w = Work()
    try:
        w.write("in.txt", SMALL)
        w.write("out.prn", b"precious\r\n")
        if subprocess.run(["chattr", "+i", w.p("out.prn")], stderr=subprocess.DEVNULL).returncode:
            raise Skip("this file system has no immutable flag")
        before = w.snapshot()
        p = run(w, ["in.txt", "out.prn", "/OVERWRITE"])
        expect(p, 1, "Could not replace output file OUT.PRN: Operation not permitted")
        check(w.snapshot() == before, "files changed")
    finally:
        w.close()


# ---------------------------------------------------------------- full disk

def case_disk_full_while_staging():
    w = Work()
    try:
        w.write("big.txt", BIG)
        if w.small_tmpfs("small"):
            p = run(w, ["../big.txt", "../out.prn"], cwd=w.p("small"))
        else:  # no mount: the shim fails the writes instead
            p = run(w, ["big.txt", "out.prn"],
                    env=fault_env(file="{TEMP}.TXT", op="write", after=200000, action="enospc"))
        expect(p, 1, "Cannot write {TEMP}.TXT: No space left on device")
        check(w.snapshot().keys() == {"big.txt", "small"}, "files left: %s" % sorted(w.snapshot()))
        check(w.read("big.txt") == BIG, "input changed")
    finally:
        w.close()


def case_disk_full_while_composing():
    # The old output stays whole: the pages were going to a file beside it.
    w = Work()
    try:
        w.write("big.txt", BIG)
        if w.small_tmpfs("small"):
            w.write("small/out.prn", b"old output\r\n")
            before = w.snapshot()
            p = run(w, ["big.txt", "small/out.prn", "/OVERWRITE"])
            expect(p, 1, "Cannot write SMALL/OUT.PRN: No space left on device")
        else:
            w.write("out.prn", b"old output\r\n")
            before = w.snapshot()
            p = run(w, ["big.txt", "out.prn", "/OVERWRITE"],
                    env=fault_env(file=".out.prn.*", op="write", after=200000, action="enospc"))
            expect(p, 1, "Cannot write OUT.PRN: No space left on device")
        check(w.snapshot() == before, "files left or changed: %s" % sorted(w.snapshot()))
    finally:
        w.close()


def case_output_to_a_full_device():
    w = Work()
    try:
        w.write("in.txt", SMALL)
        p = run(w, ["in.txt", "/dev/full"])
        expect(p, 1, "Cannot write /DEV/FULL: No space left on device")
        check(stat.S_ISCHR(os.stat("/dev/full").st_mode), "/dev/full is no device any more")
        check(sorted(w.snapshot()) == ["in.txt"], "files left: %s" % sorted(w.snapshot()))
    finally:
        w.close()


def case_file_size_limit():
    # `ulimit -f`: the write that passes the limit fails like a full disk
    # instead of killing the run, and whatever was written goes.
    import resource
    w = Work()
    try:
        w.write("big.txt", BIG)
        w.write("out.prn", b"old output\r\n")
        before = w.snapshot()
        limit = len(BIG) // 2
        with tempfile.TemporaryFile() as keys:
            proc = subprocess.run(
                [BINARY, "big.txt", "out.prn", "/OVERWRITE"], cwd=w.path, stdin=keys,
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WAIT,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        proc.text = proc.stdout.decode("latin-1")
        expect(proc, 1, ": File too large")
        check(proc.text.rstrip("\n").split("\n")[-1].startswith("Cannot write "),
              "the last line names no file: %r" % proc.text[-200:])
        check(w.snapshot() == before, "files left or changed: %s" % sorted(w.snapshot()))
    finally:
        w.close()


def case_disk_full_writing_generated_def():
    w = Work()
    try:
        shutil.copy(os.path.join(REPO, "examples", "eire.dbf"), w.p("eire.dbf"))
        p = run(w, ["eire.dbf", "out.prn"],
                env=fault_env(file=".eire.def.*", op="write", action="enospc"))
        expect(p, 1, "Could not write the field definition file eire.def: No space left on device")
        check(sorted(w.snapshot()) == ["eire.dbf"], "files left: %s" % sorted(w.snapshot()))
    finally:
        w.close()


def case_read_errors():
    # An error of the device is never taken for the end of the input.
    table = [
        ("big.txt", {"file": "big.txt", "after": 300000}, "Error reading BIG.TXT: Input/output error"),
        ("big.txt", {"file": "{TEMP}.TXT", "after": 0}, "Cannot read {TEMP}.TXT: Input/output error"),
    ]
    for name, fault, message in table:
        w = Work()
        try:
            w.write(name, BIG)
            p = run(w, [name, "out.prn"], env=fault_env(op="read", action="eio", **fault))
            expect(p, 1, message)
            check(w.read(name) == BIG, "input changed")
        finally:
            w.close()


# ---------------------------------------------------------------- the staging file

def case_staging_name_taken_by_a_directory():
    w = Work()
    try:
        w.write("in.txt", SMALL)
        w.mkdir("{TEMP}.TXT")
        w.write("{TEMP}.TXT/keep.txt", b"mine")
        before = w.snapshot()
        expect(run(w, ["in.txt", "out.prn"]), 1, "Cannot create {TEMP}.TXT: Is a directory")
        check(w.snapshot() == before, "files changed")
    finally:
        w.close()


def case_staging_name_is_a_link():
    # The link goes, never the file it points to.
    for target in ("mine.txt", "missing.txt"):
        w = Work()
        try:
            w.write("in.txt", SMALL)
            w.write("mine.txt", b"the user's own file\r\n")
            os.symlink(target, w.p("{TEMP}.TXT"))
            expect(run(w, ["in.txt", "out.prn"]), 0)
            check(w.read("mine.txt") == b"the user's own file\r\n", "link target changed")
            check(not w.exists("{TEMP}.TXT"), "staging file or link left")
            check(w.read("out.prn") == clean_output(SMALL), "output differs from a clean run")
        finally:
            w.close()


def case_staging_file_left_by_aborted_run():
    w = Work()
    try:
        w.write("in.txt", SMALL)
        p = run(w, ["in.txt", "out.prn"], keys=b"\x1b")
        expect(p, 2, "Escape pressed.  Aborting...")
        check(w.exists("{TEMP}.TXT") and not w.exists("out.prn"),
              "Esc while reading: staging file kept, no output")
        with open(w.p("{TEMP}.TXT"), "ab") as f:
            f.write(b"x" * 333)  # whatever is in it must not reach the output
        expect(run(w, ["in.txt", "out.prn"]), 0)
        check(not w.exists("{TEMP}.TXT"), "staging file left")
        check(w.read("out.prn") == clean_output(SMALL), "output differs from a clean run")
    finally:
        w.close()


def case_staging_name_taken_by_a_file_the_run_reads():
    defs = b"C 10 0 10 Name\r\nN 3 0 4 Age\r\n"
    table = [
        # (files, args, message)
        ({"people.txt": b'"Al",1\r\n', "{TEMP}.TXT": defs},
         ["people.txt", "out.prn", "/FROM", "ASCII", "/DEF={TEMP}.TXT"],
         "Cannot create {TEMP}.TXT: it is the field definition file {TEMP}.TXT"),
        ({"in.txt": SMALL, "{TEMP}.TXT": b"in.txt out.prn /COLUMNS=3\r\n"},
         ["/C{temp}.txt"],
         "Cannot create {TEMP}.TXT: it is the control file {TEMP}.TXT"),
    ]
    expect_refused_untouched(table)


HELD = "Cannot create {TEMP}.TXT: another run is using it"


def no_work_files_left(w, keep):
    """Nothing but `keep` in the directory: no staging file, no temporary name."""
    left = sorted(set(w.snapshot()) - set(keep))
    check(not left, "files left: %s" % left)


def case_staging_file_held_by_a_live_run():
    # Parked while reading, the first run holds the staging file: the next
    # is refused at once and touches nothing. Once the first is killed, what
    # it left is nobody's and the next run replaces it.
    w = Work()
    try:
        w.write("big.txt", BIG)
        w.write("in.txt", SMALL)
        marker = w.p("parked")
        env = fault_env(file="big.txt", op="read", after=300000, action="pause", marker=marker)
        proc = start(w, ["big.txt", "big.prn"], env=env)
        try:
            wait_for(lambda: os.path.exists(marker), proc, "the program to reach the reading")
            before = w.snapshot()
            expect(run(w, ["in.txt", "out.prn"]), 1, HELD)
            check(w.snapshot() == before, "the refused run changed files")
        finally:
            proc.kill()
            finish(proc)
        os.remove(marker)
        check(w.exists("{TEMP}.TXT"), "the killed run's staging file is gone")
        expect(run(w, ["in.txt", "out.prn"]), 0)
        check(w.read("out.prn") == clean_output(SMALL), "output differs from a clean run")
        no_work_files_left(w, ["big.txt", "in.txt", "out.prn"])
    finally:
        w.close()


def case_concurrent_runs_in_one_directory():
    # Three runs at once, again and again: each writes exactly its own
    # output, or is refused with the message and writes nothing.
    names = ["a", "b", "c"]
    inputs = {n: text_lines(30000, prefix=n * 3) for n in names}
    w = Work()
    try:
        for n in names:
            w.write("%s.txt" % n, inputs[n])
        wanted = {}
        for n in names:  # one at a time first: each run's own output
            expect(run(w, ["%s.txt" % n, "%s.prn" % n, "/COLUMNS=3"]), 0)
            wanted[n] = w.read("%s.prn" % n)
            os.remove(w.p("%s.prn" % n))
        rounds = refused = 0
        deadline = time.monotonic() + 3
        while rounds < 4 or (time.monotonic() < deadline and rounds < 40):
            rounds += 1
            procs = {n: start(w, ["%s.txt" % n, "%s.prn" % n, "/COLUMNS=3"]) for n in names}
            finished = {n: finish(p) for n, p in procs.items()}
            done = 0
            for n, p in finished.items():
                if p.returncode == 0:
                    expect(p, 0)
                    check(w.read("%s.prn" % n) == wanted[n],
                          "round %d: %s.prn is not %s's own output" % (rounds, n, n))
                    done += 1
                    os.remove(w.p("%s.prn" % n))
                else:
                    expect(p, 1, HELD)
                    check(not w.exists("%s.prn" % n), "round %d: refused run left %s.prn" % (rounds, n))
                    refused += 1
            check(done >= 1, "round %d: every run refused" % rounds)
            no_work_files_left(w, ["%s.txt" % n for n in names])
        print("     %d rounds, %d of %d runs refused" % (rounds, refused, 3 * rounds))
    finally:
        w.close()


# ---------------------------------------------------------------- signals

def interrupted(phase, sig):
    """Parks the program mid-phase, signals it, and checks what is left."""
    w = Work()
    try:
        w.write("big.txt", BIG)
        w.write("out.prn", b"old output\r\n")
        before = w.snapshot()
        marker = w.p("parked")
        if phase == "reading":
            env = fault_env(file="big.txt", op="read", after=300000, action="pause", marker=marker)
        else:
            env = fault_env(file=".out.prn.*", op="write", after=0, action="pause", marker=marker)
        proc = start(w, ["big.txt", "out.prn", "/OVERWRITE"], env=env)
        wait_for(lambda: os.path.exists(marker), proc, "the program to reach the " + phase)
        proc.send_signal(sig)
        finish(proc)
        os.remove(marker)
        # Re-raised: a calling shell sees 128 + the signal number.
        check(proc.returncode == -sig, "status %d after signal %d" % (proc.returncode, sig))
        check(proc.text.endswith("\nInterrupted.\n"),
              "console does not end with Interrupted.: %r" % proc.text[-200:])
        check(w.snapshot() == before, "files left or changed: %s" % sorted(w.snapshot()))
    finally:
        w.close()


def case_signals():
    for phase in ("reading", "composing"):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            try:
                interrupted(phase, sig)
            except Fail as e:
                raise Fail("%s, signal %d: %s" % (phase, sig, e))


def case_interrupt_while_reading_a_fifo():
    # A real outside interrupt, no shim: the program waits for more input.
    w = Work()
    try:
        os.mkfifo(w.p("in.fifo"))
        proc = start(w, ["in.fifo", "out.prn"])
        writer = open(w.p("in.fifo"), "wb")
        try:
            writer.write(SMALL)
            writer.flush()
            wait_for(lambda: w.exists("{TEMP}.TXT"), proc, "the reading phase")
            proc.send_signal(signal.SIGINT)
            finish(proc)
        finally:
            try:
                writer.close()
            except BrokenPipeError:
                pass
        check(proc.returncode == -signal.SIGINT, "status %d" % proc.returncode)
        check(sorted(os.listdir(w.path)) == ["in.fifo"], "files left: %s" % os.listdir(w.path))
    finally:
        w.close()


# ---------------------------------------------------------------- inputs that change or never end

def case_input_truncated_while_read():
    w = Work()
    try:
        w.write("big.txt", BIG)
        p = run(w, ["big.txt", "out.prn"],
                env=fault_env(file="big.txt", op="read", after=1, action="truncate"))
        expect(p, 0)
        n = records_read(p.text)
        # What was read before the cut is laid out (its last line may be
        # cut short); nothing after it is made up.
        check(1 < n < BIG.count(b"\n"), "records read: %d" % n)
        out = w.read("out.prn")
        check(b"line %07d " % (n - 1) in out, "last whole line read not in the output")
        check(b"line %07d " % (n + 1) not in out, "a line after the cut in the output")
        check(not w.exists("{TEMP}.TXT"), "staging file left")
    finally:
        w.close()


def case_input_grows_while_read():
    w = Work()
    try:
        w.write("big.txt", BIG)
        p = run(w, ["big.txt", "out.prn"],
                env=fault_env(file="big.txt", op="read", after=1, action="grow", grow_lines=1000))
        expect(p, 0)
        check(records_read(p.text) == BIG.count(b"\n") + 1000, "not every line read")
        check(b"grown line 1000" in w.read("out.prn"), "grown lines missing")
    finally:
        w.close()


def case_table_truncated_while_read():
    src = os.path.join(REPO, "examples", "eire.dbf")
    with open(src, "rb") as f:
        table = f.read()
    header = table[8] | table[9] << 8
    record = table[10] | table[11] << 8
    w = Work()
    try:
        w.write("eire.dbf", table)
        # The header is read twice (descriptors, then records) in pieces of
        # 32 and of the header length; the cut comes at the first records.
        p = run(w, ["eire.dbf", "out.prn"],
                env=fault_env(file="eire.dbf", op="read", after=2 * (32 + header),
                              action="truncate", truncate_to=header + 2 * record + record // 2))
        expect(p, 0)
        check(records_read(p.text) == 2, "whole records kept: %d" % records_read(p.text))
        check(not w.exists("{TEMP}.TXT"), "staging file left")
    finally:
        w.close()


def case_input_from_a_fifo():
    w = Work()
    try:
        os.mkfifo(w.p("in.fifo"))

        fed = []

        def feed():
            try:
                with open(w.p("in.fifo"), "wb") as f:
                    f.write(BIG)
                fed.append(True)
            except BrokenPipeError:
                pass  # the reader went away: reported below


        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        p = run(w, ["in.fifo", "out.prn"])
        if feeder.is_alive():  # never opened: let the writer's open return
            os.close(os.open(w.p("in.fifo"), os.O_RDONLY | os.O_NONBLOCK))
        feeder.join(WAIT)
        expect(p, 0)
        check(fed, "the program closed the FIFO before the writer was done")
        check(w.read("out.prn") == clean_output(BIG), "output differs from the same text in a file")
    finally:
        w.close()


def case_endless_input():
    # /dev/zero never ends and its NULs are dropped, so no line ever ends:
    # the program keeps reading like with any endless input, in bounded
    # memory, until it is interrupted (Esc is polled once per line).
    w = Work()
    try:
        proc = start(w, ["/dev/zero", "out.prn"])
        wait_for(lambda: w.exists("{TEMP}.TXT"), proc, "the reading phase")
        rss = []
        for _ in range(20):
            time.sleep(0.05)
            check(proc.poll() is None, "the program ended on an endless input")
            with open("/proc/%d/status" % proc.pid) as f:
                rss += [int(l.split()[1]) for l in f if l.startswith("VmRSS:")]
        check(max(rss) - rss[0] < 64 * 1024, "memory grows while reading NULs: %s kB" % rss)
        proc.send_signal(signal.SIGTERM)
        finish(proc)
        check(proc.returncode == -signal.SIGTERM, "status %d" % proc.returncode)
        check(not w.exists("out.prn"), "output file made")
    finally:
        w.close()


# ---------------------------------------------------------------- streams, descriptors, links

def run_piped(work, args, data, **options):
    """Runs with `data` on standard input through a pipe and no terminal."""
    proc = subprocess.run([BINARY] + args, cwd=work.path, input=data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=WAIT, start_new_session=True,
                          **options)
    proc.text = proc.stdout.decode("latin-1")
    return proc


def case_pipe_as_input():
    # Standard input carries the data: no byte of it is taken for a key, not
    # even an Esc in the text.
    data = SMALL + b"\x1b escape in the text\r\n" + SMALL
    for name in ("-", "/dev/stdin"):
        w = Work()
        try:
            p = run_piped(w, [name, "out.prn"], data)
            expect(p, 0)
            check(records_read(p.text) == 301, "%s: %d records" % (name, records_read(p.text)))
            check(w.read("out.prn") == clean_output(data), "%s: output differs from a file's" % name)
            check(sorted(os.listdir(w.path)) == ["out.prn"], "files left: %s" % os.listdir(w.path))
        finally:
            w.close()
    w = Work()
    try:
        p = run_piped(w, ["-", "out.prn"], b"a\r\n")
        expect(p, 0, "Input file name:         (standard input)\n")
    finally:
        w.close()


def case_pipe_as_output():
    # The pages take standard output; the console moves to standard error.
    w = Work()
    try:
        w.write("big.txt", BIG)
        p = run_piped(w, ["big.txt", "-"], b"")
        check(p.returncode == 0, "status %d: %r" % (p.returncode, p.stderr[-300:]))
        check(p.stdout == clean_output(BIG), "pages on standard output differ from a file's")
        check(b"Output file name:        (standard output)\n" in p.stderr, "no console on stderr")
        check(sorted(os.listdir(w.path)) == ["big.txt"], "files left: %s" % os.listdir(w.path))
    finally:
        w.close()


def case_reader_goes_away():
    # `folioset big.txt - | head -2`: a write failure of the output, reported
    # on the console; a console that goes away stops only the console.
    w = Work()
    try:
        w.write("big.txt", BIG)
        proc = subprocess.Popen([BINARY, "big.txt", "-"], cwd=w.path, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        proc.stdout.readline()
        proc.stdout.readline()
        proc.stdout.close()
        err = proc.stderr.read()
        proc.wait(WAIT)
        check(proc.returncode == 1, "status %d" % proc.returncode)
        check(err.endswith(b"\nCannot write (standard output): Broken pipe\n"),
              "console ends: %r" % err[-200:])
        check(sorted(os.listdir(w.path)) == ["big.txt"], "files left: %s" % os.listdir(w.path))

        proc = subprocess.Popen([BINARY, "big.txt", "out.prn"], cwd=w.path,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        proc.stdout.readline()
        proc.stdout.close()
        proc.wait(WAIT)
        check(proc.returncode == 0, "console gone: status %d" % proc.returncode)
        check(w.read("out.prn") == clean_output(BIG), "console gone: output differs")
        check(sorted(os.listdir(w.path)) == ["big.txt", "out.prn"], "files left: %s" % os.listdir(w.path))
    finally:
        w.close()


def case_closed_standard_descriptors():
    # A file opened in their place would be read for keys or written over by
    # the console.
    w = Work()
    try:
        w.write("big.txt", BIG)
        for closing in ("<&-", ">&-", "<&- >&- 2>&-"):
            proc = subprocess.run(["sh", "-c", 'exec "$0" big.txt out.prn ' + closing, BINARY],
                                  cwd=w.path, stdout=subprocess.DEVNULL, timeout=WAIT)
            check(proc.returncode == 0, "%s: status %d" % (closing, proc.returncode))
            check(w.read("out.prn") == clean_output(BIG), "%s: output differs" % closing)
            os.remove(w.p("out.prn"))
    finally:
        w.close()


def case_links_and_devices_as_output():
    # A link keeps pointing where it did, at the new pages; a device is
    # written, never replaced; a directory is refused.
    w = Work()
    try:
        w.write("in.txt", SMALL)
        pages = clean_output(SMALL)
        w.write("real.prn", b"old\r\n", mode=0o640)
        os.symlink("real.prn", w.p("link.prn"))
        os.symlink("sub/new.prn", w.p("dangling.prn"))
        w.mkdir("sub")
        os.symlink("/dev/null", w.p("null.link"))
        w.mkdir("adir")
        expect(run(w, ["in.txt", "link.prn", "/OVERWRITE"]), 0)
        check(os.readlink(w.p("link.prn")) == "real.prn", "link replaced")
        check(w.read("real.prn") == pages, "file behind the link not replaced")
        check(stat.S_IMODE(os.stat(w.p("real.prn")).st_mode) == 0o640, "rights not kept")
        expect(run(w, ["in.txt", "dangling.prn", "/OVERWRITE"]), 0)
        check(os.readlink(w.p("dangling.prn")) == "sub/new.prn", "dangling link replaced")
        check(w.read("sub/new.prn") == pages, "no file made where the link points")
        for device in ("null.link", "/dev/null"):
            expect(run(w, ["in.txt", device, "/-OVERWRITE"]), 0)
            check(stat.S_ISCHR(os.stat("/dev/null").st_mode), "%s: /dev/null replaced" % device)
        check(os.readlink(w.p("null.link")) == "/dev/null", "device link replaced")
        expect(run(w, ["in.txt", "adir", "/OVERWRITE"]), 1,
               "Could not replace output file ADIR: Is a directory")
        check(sorted(os.listdir(w.path)) ==
              ["adir", "dangling.prn", "in.txt", "link.prn", "null.link", "real.prn", "sub"],
              "files left: %s" % os.listdir(w.path))
        check(os.listdir(w.p("sub")) == ["new.prn"], "files left in sub: %s" % os.listdir(w.p("sub")))
    finally:
        w.close()


def case_link_planted_during_the_run():
    # A link put at the output name while the input is read never leads the
    # pages elsewhere: it is replaced when replacing was agreed, else the run
    # fails and leaves it.
    for agreed in (False, True):
        w = Work()
        try:
            w.write("victim.txt", b"victim\r\n")
            os.mkfifo(w.p("in.fifo"))
            args = ["in.fifo", "out.prn"]
            if agreed:
                w.write("out.prn", b"old\r\n")
                args.append("/OVERWRITE")
            proc = start(w, args)
            with open(w.p("in.fifo"), "wb") as writer:  # the run is reading now
                if agreed:
                    os.remove(w.p("out.prn"))
                os.symlink("victim.txt", w.p("out.prn"))
                writer.write(SMALL)
            finish(proc)
            check(w.read("victim.txt") == b"victim\r\n", "agreed=%s: the link was followed" % agreed)
            if agreed:
                expect(proc, 0)
                check(not os.path.islink(w.p("out.prn")), "the link is still there")
                check(w.read("out.prn") == clean_output(SMALL), "output differs")
            else:
                expect(proc, 1, "Cannot create OUT.PRN: File exists")
                check(os.readlink(w.p("out.prn")) == "victim.txt", "the planted link changed")
            check(sorted(os.listdir(w.path)) == ["in.fifo", "out.prn", "victim.txt"],
                  "files left: %s" % os.listdir(w.path))
        finally:
            w.close()


def case_def_file_is_a_fifo():
    w = Work()
    try:
        w.write("in.txt", b"a,b\r\n")
        os.mkfifo(w.p("people.def"))
        proc = subprocess.run([BINARY, "in.txt", "out.prn", "/FROM", "ASCII", "/DEF=people.def"],
                              cwd=w.path, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=10)
        proc.text = proc.stdout.decode("latin-1")
        expect(proc, 1, "Could not open the field definition file ")
        check(proc.text.endswith(": not a regular file\n"), "console ends: %r" % proc.text[-200:])
        # The .DEF generated for a dBASE table: a FIFO nobody reads is
        # refused at once as well.
        shutil.copy(os.path.join(REPO, "examples", "eire.dbf"), w.p("eire.dbf"))
        os.mkfifo(w.p("eire.def"))
        proc = subprocess.run([BINARY, "eire.dbf", "out.prn"], cwd=w.path,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=10)
        proc.text = proc.stdout.decode("latin-1")
        expect(proc, 1, "Could not write the field definition file eire.def: "
                        "No such device or address")
        check(not w.exists("out.prn"), "output made")
    finally:
        w.close()


def case_keys_from_the_terminal_when_standard_input_is_the_data():
    # The data comes through a pipe; Esc typed on the controlling terminal
    # still stops the run, and the terminal gets its settings back.
    import fcntl
    import pty
    import select
    import termios
    w = Work()
    master, slave = pty.openpty()
    try:
        def own_terminal():
            os.setsid()
            fcntl.ioctl(1, termios.TIOCSCTTY, 0)

        proc = subprocess.Popen([BINARY, "-", "out.prn"], cwd=w.path, stdin=subprocess.PIPE,
                                stdout=slave, stderr=slave, preexec_fn=own_terminal)
        os.close(slave)
        slave = None
        seen = b""
        deadline = time.monotonic() + WAIT
        while b"Reading input file..." not in seen:
            check(time.monotonic() < deadline, "never reached the reading phase: %r" % seen)
            if select.select([master], [], [], 0.1)[0]:
                seen += os.read(master, 4096)
        os.write(master, b"\x1b")
        time.sleep(0.1)  # longer than a special key's bytes may take
        try:
            proc.stdin.write(SMALL)
            proc.stdin.close()
        except BrokenPipeError:
            pass
        proc.wait(WAIT)
        while select.select([master], [], [], 0.1)[0]:
            try:
                seen += os.read(master, 4096)
            except OSError:
                break
        check(proc.returncode == 2, "status %d; terminal shows %r" % (proc.returncode, seen[-300:]))
        check(b"Escape pressed.  Aborting..." in seen, "no Esc message: %r" % seen[-300:])
        flags = termios.tcgetattr(master)[3]
        check(flags & termios.ICANON and flags & termios.ECHO, "terminal left in raw mode")
    finally:
        os.close(master)
        if slave is not None:
            os.close(slave)
        w.close()


def case_label_with_a_million_page_codes():
    # Each page substitutes every ^B of its title and footer; done by moving
    # the rest of the label once per code, ten pages would take minutes.
    w = Work()
    try:
        codes = b"^B" * 1000000
        w.write("big.ctl", b'/TITLE1="' + codes + b'"\r\n/FOOTERR1="' + codes + b'"\r\n')
        w.write("in.txt", text_lines(1100))
        p = run(w, ["in.txt", "out.prn", "/Cbig.ctl"])
        expect(p, 0, "Number of FOOTER entries exceeding allowed length:  10 ")
        lines = w.read("out.prn").split(b"\r\n")
        labels = [l for l in lines if l.isdigit()]
        check(labels == [(b"%d" % (n // 2 + 1) * 80)[:80] for n in range(20)],
              "titles and footers are not the page numbers: %r" % labels[:4])
    finally:
        w.close()


def display_width(text, wide="\u4e2d\u6587"):
    """Columns of `text`, whose only wide characters (2 columns) are `wide`
    and which has no marks: counted without a loop over a long text."""
    return len(text) + sum(text.count(ch) for ch in wide)


def case_long_line_under_a_memory_limit():
    # One line of 32 MB, under an address-space limit of 24 MB: the readers
    # keep only what the column needs, whether they cut, wrap or reflow it,
    # and the longest line is still counted whole, in display columns.
    import re
    import resource
    with open(BINARY, "rb") as f:
        if b"__asan_init" in f.read():
            raise Skip("a sanitizer build reserves more address space than the limit")
    words = "Gr\u00fc\u00dfe alpha \u4e2d\u6587 bravo "
    line = words * (32 * 1024 * 1024 // len(words.encode())) + "end"
    limit = 24 * 1024 * 1024

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    w = Work()
    try:
        w.write("in.txt", line.encode() + b"\r\nnext\r\n")
        for mode in ([], ["/WRAP", "/INDENT=0"], ["/REFLOW"]):
            args = ["in.txt", "out.prn", "/OVERWRITE", "/COLUMNS=1", "/WIDTH=120"] + mode
            with tempfile.TemporaryFile() as keys:
                proc = subprocess.run([BINARY] + args, cwd=w.path, stdin=keys, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=WAIT, preexec_fn=limited)
            proc.text = proc.stdout.decode("latin-1")
            try:
                expect(proc, 0, "maximum line length %d (" % display_width(line))
                rows = [r.decode("utf-8") for r in w.read("out.prn").split(b"\r\n")]
                text = [r for r in rows if r and not re.fullmatch(r" *Page \d+", r)]
                check(all(display_width(r) <= 120 for r in text), "a row wider than the column")
                if not mode:
                    shown = ""
                    for ch in line[:120]:
                        if display_width(shown + ch) > 120:
                            break
                        shown += ch
                    check(text == [shown.rstrip(" "), "next"], "truncation gave %r" % text[:2])
                else:
                    check(" ".join(text) == line + " next",
                          "the pieces do not give the line back")
            except Fail as e:
                raise Fail("%s: %s" % (" ".join(mode) or "truncation", e))
    finally:
        w.close()


def case_long_record_under_a_memory_limit():
    # A delimited record of 100 MB under an address-space limit of 64 MB:
    # it is counted, not held, and refused as a bad record whole, never cut.
    import resource
    with open(BINARY, "rb") as f:
        if b"__asan_init" in f.read():
            raise Skip("a sanitizer build reserves more address space than the limit")
    limit = 64 * 1024 * 1024
    record = b'"' + b"x" * (100 * 1024 * 1024) + b'",2'

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    w = Work()
    try:
        w.write("rec.def", b"C 10 0 10 NAME\r\nN 8 2 8 AMOUNT\r\n")
        w.write("in.csv", b'"first",1.5\r\n' + record + b'\r\n"third",3.25\r\n')
        w.write("out.prn", b"older output")
        message = "Error: Record too long.  Record:  2, %d bytes, limit 1048576" % len(record)
        for flag, status in (([], 1), (["/SKIP"], 0), (["/MISSING"], 0)):
            args = ["in.csv", "out.prn", "/OVERWRITE", "/COLUMNS=1", "/FROM", "ASCII",
                    "/DEF=rec.def"] + flag
            with tempfile.TemporaryFile() as keys:
                proc = subprocess.run([BINARY] + args, cwd=w.path, stdin=keys,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      timeout=WAIT, preexec_fn=limited)
            proc.text = proc.stdout.decode("latin-1")
            try:
                expect(proc, status, message + "\n")
                if status:
                    # The staging file stays after this stop, as after Esc
                    # while reading; the next run replaces it.
                    check(w.read("out.prn") == b"older output", "old output changed")
                else:
                    check(not w.exists("{TEMP}.TXT"), "staging file left")
                    check(records_read(proc.text) == 3, "records counted: %d" % records_read(proc.text))
                    rows = [r for r in w.read("out.prn").split(b"\r\n")[2:] if r.strip()]
                    check(rows == [b"first           1.50", b"third           3.25"],
                          "rows %r" % rows[:3])
            except Fail as e:
                raise Fail("%s: %s" % (" ".join(flag) or "/ABORT", e))
    finally:
        w.close()


# ---------------------------------------------------------------- output = a file the run reads

def case_output_names_the_input():
    w = Work()
    try:
        name = os.path.basename(w.path)
        w.write("in.txt", SMALL)
        w.mkdir("sub")
        os.link(w.p("in.txt"), w.p("hard.txt"))
        os.symlink("in.txt", w.p("soft.txt"))
        before = w.snapshot()
        for out in ("IN.TXT", "./in.txt", "../%s/in.txt" % name, "sub/../in.txt",
                    "hard.txt", "soft.txt", w.p("in.txt")):
            p = run(w, ["in.txt", out, "/OVERWRITE"])
            try:
                expect(p, 1, "is the same file as the input file IN.TXT")
                check(w.snapshot() == before, "files changed")
            except Fail as e:
                raise Fail("output %s: %s" % (out, e))
    finally:
        w.close()


def case_output_names_another_file_the_run_reads():
    defs = b"C 10 0 10 Name\r\nN 3 0 4 Age\r\n"
    table = [
        ({"in.txt": SMALL, "ctl.opt": b"in.txt /COLUMNS=3\r\n"},
         ["/Cctl.opt", "./CTL.OPT", "/OVERWRITE"], "is the same file as the control file"),
        ({"people.txt": b'"Al",1\r\n', "people.def": defs},
         ["people.txt", "./People.Def", "/FROM", "ASCII", "/OVERWRITE"],
         "is the same file as the field definition file"),
    ]
    expect_refused_untouched(table)


CASES = [(name[5:], fn) for name, fn in sorted(globals().items()) if name.startswith("case_")]


def main():
    global BINARY
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    BINARY = os.path.abspath(sys.argv[1])
    pattern = sys.argv[2] if len(sys.argv) > 2 else ""
    failed = skipped = ran = 0
    for name, fn in CASES:
        if pattern not in name:
            continue
        ran += 1
        try:
            fn()
            print("ok   %s" % name)
        except Skip as e:
            skipped += 1
            print("skip %s: %s" % (name, e))
        except Fail as e:
            failed += 1
            print("FAIL %s\n  %s" % (name, str(e).replace("\n", "\n  ")))
        except subprocess.TimeoutExpired as e:
            failed += 1
            print("FAIL %s\n  no end after %d s: %s" % (name, WAIT, e.cmd))
    print("%d passed, %d failed, %d skipped" % (ran - failed - skipped, failed, skipped))
    if failed:
        return 1
    return 77 if ran and skipped == ran else 0


if __name__ == "__main__":
    sys.exit(main())
