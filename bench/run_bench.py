#!/usr/bin/env python3
"""Benchmark of folioset against the tools people would use instead.

Generates every input deterministically (fixed seed) in a temporary
directory, runs each case several times and prints the medians side by
side with the peer tool's, and the peak resident memory of folioset.

    python3 bench/run_bench.py [--bin build-bench/folioset] [--runs 3]
                               [--records 1000000] [--cases 1,2,3,4,5]

Targets (ratios within the one run): plain text at most 0.6 of pr's time,
delimited data at most 0.25 of column -t's, dBASE at most 1.0 of dbview's,
peak RSS under 16 MB everywhere, growth within 10% of linear.
"""

import argparse
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SEED = 19931028
RSS_LIMIT_KB = 16 * 1024

# ---------------------------------------------------------------- inputs

WORDS = ("the of and to in is that for it as was with be by on not he this "
         "are or his from at which but have an they you were her she there "
         "would their we him been has when who will more no if out so said "
         "what up its about into than them can only other new some could time "
         "these two may then do first any my now such like our over man me "
         "even most made after also did many before must through back years "
         "where much your way well down should because each just those people "
         "ledger invoice column quarterly balance printer margin county region "
         "1993 42 7 100 3.5 Dublin Cork Galway Sligo Kerry Mayo").split()


def make_text(path, lines, seed=SEED):
    """`lines` lines of 0 to 90 characters, CR LF ends (about 47 bytes a line)."""
    rnd = random.Random(seed)
    # One long stream of words; each line is a slice of it at a random place,
    # which is fast and gives realistic blanks for /WRAP and /REFLOW.
    stream = " ".join(rnd.choice(WORDS) for _ in range(400_000))
    limit = len(stream) - 100
    with open(path, "wb") as f:
        chunk = []
        for i in range(lines):
            n = rnd.randint(0, 90)
            start = rnd.randint(0, limit)
            chunk.append(stream[start:start + n])
            if len(chunk) == 10_000 or i == lines - 1:
                f.write(("\r\n".join(chunk) + "\r\n").encode("ascii"))
                chunk = []


def repeat_file(src, dst, times):
    with open(src, "rb") as f:
        data = f.read()
    with open(dst, "wb") as f:
        for _ in range(times):
            f.write(data)


SURNAMES = ("Hartmann Okafor Varga Brennan Lindqvist O'Neil Tanaka Adeyemi "
            "Kowalski Whelan Castillo Moreau Nakamura Fitzgerald Rossi "
            "Schulz Dubois Novak Murphy Keane").split()

DELIMITED_DEF = (
    "; benchmark export: region, customer, quantity, amount, date\r\n"
    "C 6 0 6 Region\r\n"
    "C 16 0 16 Customer\r\n"
    "N 5 0 5 Qty\r\n"
    "N 9 2 10 Amount\r\n"
    "D 8 0 8 Date\r\n")


def region_runs(rnd, records):
    """Region codes in sorted runs, so /BREAK=V1 closes groups of 1 to 200."""
    region = 0
    left = 0
    for _ in range(records):
        if left == 0:
            region += 1
            left = rnd.randint(1, 200)
        left -= 1
        yield region


def make_delimited(path, records, seed=SEED):
    """Two quoted text fields, an integer, an amount, a date (~41 bytes)."""
    rnd = random.Random(seed + 1)
    with open(path, "wb") as f:
        chunk = []
        for i, region in enumerate(region_runs(rnd, records)):
            chunk.append('"R%04d","%s %d",%d,%d.%02d,1993%02d%02d' % (
                region % 10000, rnd.choice(SURNAMES), rnd.randint(1, 9999),
                rnd.randint(1, 999), rnd.randint(0, 99999), rnd.randint(0, 99),
                rnd.randint(1, 12), rnd.randint(1, 28)))
            if len(chunk) == 10_000 or i == records - 1:
                f.write(("\r\n".join(chunk) + "\r\n").encode("ascii"))
                chunk = []


DBF_FIELDS = (("REGION", "C", 6, 0), ("CUSTOMER", "C", 20, 0),
              ("QTY", "N", 5, 0), ("AMOUNT", "N", 9, 2), ("DUE", "D", 8, 0))


def make_dbf(path, records, seed=SEED):
    """A dBASE III table of `records` records of 49 bytes."""
    rnd = random.Random(seed + 2)
    record_length = 1 + sum(f[2] for f in DBF_FIELDS)
    header_length = 32 + 32 * len(DBF_FIELDS) + 1
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBBIHH20x", 3, 93, 10, 28, records,
                            header_length, record_length))
        for name, kind, length, decimals in DBF_FIELDS:
            f.write(struct.pack("<11sc4xBB14x", name.encode(), kind.encode(),
                                length, decimals))
        f.write(b"\r")
        chunk = []
        for i, region in enumerate(region_runs(rnd, records)):
            deleted = b"*" if rnd.random() < 0.01 else b" "
            rec = (deleted
                   + (b"R%04d" % (region % 10000)).ljust(6)
                   + (b"%s %d" % (rnd.choice(SURNAMES).encode(),
                                  rnd.randint(1, 9999))).ljust(20)
                   + (b"%d" % rnd.randint(1, 999)).rjust(5)
                   + (b"%d.%02d" % (rnd.randint(-9999, 99999),
                                    rnd.randint(0, 99))).rjust(9)
                   + b"1993%02d%02d" % (rnd.randint(1, 12), rnd.randint(1, 28)))
            assert len(rec) == record_length
            chunk.append(rec)
            if len(chunk) == 10_000 or i == records - 1:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"\x1a")


# ----------------------------------------------------------- measuring

TIME = "/usr/bin/time"


def run_once(argv, cwd, out_path):
    """Runs argv with stdin from /dev/null and stdout to out_path.
    Returns (seconds, peak RSS in KB)."""
    # The child's own getrusage would count this Python process too: a
    # forked or vforked child inherits its high-water mark until exec. GNU
    # time is a small process in between, so its figure is the program's.
    rss_file = os.path.join(cwd, ".rss")
    use_time = os.access(TIME, os.X_OK)
    full = [TIME, "-o", rss_file, "-f", "%M"] + argv if use_time else argv
    with open(os.devnull, "rb") as devnull, open(out_path, "wb") as out:
        start = time.perf_counter()
        proc = subprocess.Popen(full, cwd=cwd, stdin=devnull, stdout=out,
                                stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        err = proc.stderr.read().decode(errors="replace")
        proc.stderr.close()
    if proc.returncode != 0:
        sys.exit("%s failed with status %d\n%s" % (argv[0], proc.returncode, err))
    if use_time:
        with open(rss_file) as f:
            return elapsed, int(f.read().split()[-1])
    return elapsed, usage.ru_maxrss


def measure(argv, cwd, out_path, runs):
    times, rss = [], []
    for _ in range(runs):
        t, m = run_once(argv, cwd, out_path)
        times.append(t)
        rss.append(m)
    return statistics.median(times), max(rss)


def size_mb(path):
    return os.path.getsize(path) / 1e6


# ----------------------------------------------------------------- main

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_bin = os.path.join(os.path.dirname(here), "build-bench", "folioset")
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=default_bin, help="folioset binary")
    ap.add_argument("--runs", type=int, default=3, help="runs per measurement")
    ap.add_argument("--records", type=int, default=1_000_000,
                    help="lines or records of the 1x inputs")
    ap.add_argument("--cases", default="1,2,3,4,5", help="cases to run")
    ap.add_argument("--keep", action="store_true", help="keep the temp dir")
    args = ap.parse_args()
    folioset = os.path.abspath(args.bin)
    if not os.access(folioset, os.X_OK):
        sys.exit("no folioset binary at %s (build it first)" % folioset)
    cases = {int(c) for c in args.cases.split(",") if c.strip()}
    n = args.records

    work = tempfile.mkdtemp(prefix="folioset-bench-")
    rows = []   # (case, folioset s, peer s or None, peer name, rss KB)
    notes = []

    def fs(name, words, out="out.prn"):
        # A fresh output name each time keeps the overwrite question away;
        # /OVERWRITE covers the repeated runs.
        return measure([folioset, name, out, "/OVERWRITE"] + words, work,
                       os.path.join(work, "console.txt"), args.runs)

    def peer(argv, label):
        if shutil.which(argv[0]) is None:
            notes.append("%s: %s not installed, pair skipped" % (label, argv[0]))
            return None
        return measure(argv, work, os.path.join(work, "peer.out"), args.runs)[0]

    try:
        t0 = time.perf_counter()
        text = os.path.join(work, "text.txt")
        if cases & {1, 2, 5}:
            make_text(text, n)
        if 3 in cases:
            make_delimited(os.path.join(work, "data.csv"), n)
            with open(os.path.join(work, "data.def"), "wb") as f:
                f.write(DELIMITED_DEF.encode())
        if 4 in cases:
            make_dbf(os.path.join(work, "table.dbf"), n)
        print("inputs generated in %.1f s in %s" % (time.perf_counter() - t0, work))
        for name in ("text.txt", "data.csv", "table.dbf"):
            p = os.path.join(work, name)
            if os.path.exists(p):
                print("  %-10s %7.1f MB" % (name, size_mb(p)))
        sys.stdout.flush()

        if 1 in cases:
            t, m = fs("text.txt", [])
            p = peer(["pr", "-2", "-l60", "-w80", "-S | ", "text.txt"], "1 text")
            rows.append(("1 text, defaults", t, p, "pr -2", m))
        if 2 in cases:
            t, m = fs("text.txt", ["/WRAP", "/COLUMNS=3"])
            rows.append(("2 text /WRAP /COLUMNS=3", t, None, "", m))
            t, m = fs("text.txt", ["/REFLOW"])
            rows.append(("2 text /REFLOW", t, None, "", m))
        if 3 in cases:
            col = ["column", "-t", "-s,", "data.csv"]
            t, m = fs("data.csv", ["/FROM", "ASCII", "/DEF=data.def"])
            p = peer(col, "3 delimited")
            rows.append(("3 delimited, plain", t, p, "column -t", m))
            t, m = fs("data.csv", ["/FROM", "ASCII", "/DEF=data.def",
                                   "/BREAK=V1", "/SUM=V4", "/TALLY"])
            rows.append(("3 delimited /BREAK /SUM /TALLY", t, p, "column -t", m))
        if 4 in cases:
            t, m = fs("table.dbf", [])
            p = peer(["dbview", "-b", "-t", "table.dbf"], "4 dBASE")
            rows.append(("4 dBASE table", t, p, "dbview -b -t", m))
        growth = []
        if 5 in cases:
            for times in (1, 4, 16):
                name = "text.txt" if times == 1 else "text%dx.txt" % times
                if times > 1:
                    repeat_file(text, os.path.join(work, name), times)
                t, m = fs(name, [])
                rows.append(("5 growth %2dx (%d lines)" % (times, times * n),
                             t, None, "", m))
                growth.append((times, t, m))
                if times > 1:
                    os.remove(os.path.join(work, name))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    print()
    print("%-34s %10s %10s %7s %10s  %s" % ("case", "folioset s", "peer s",
                                             "ratio", "peak RSS", "peer"))
    for case, t, p, pname, m in rows:
        ratio = "%7.2f" % (t / p) if p else "%7s" % "-"
        ps = "%10.3f" % p if p else "%10s" % "-"
        print("%-34s %10.3f %s %s %7.1f MB  %s" % (case, t, ps, ratio, m / 1024, pname))
    for note in notes:
        print("note:", note)

    # Verdicts against the targets.
    print()
    targets = {"1 text, defaults": 0.6, "3 delimited, plain": 0.25,
               "3 delimited /BREAK /SUM /TALLY": 0.25, "4 dBASE table": 1.0}
    for case, t, p, pname, m in rows:
        if case in targets and p:
            ok = t / p <= targets[case]
            print("%-34s ratio %.2f vs target %.2f: %s" %
                  (case, t / p, targets[case], "met" if ok else "NOT met"))
    worst = max((r[4] for r in rows), default=0)
    if rows:
        print("%-34s %.1f MB vs 16 MB: %s" % ("peak RSS (all cases)", worst / 1024,
                                             "met" if worst < RSS_LIMIT_KB else "NOT met"))
    if len(growth) == 3:
        base = growth[0][1]
        devs = [(t / (k * base) - 1) * 100 for k, t, _ in growth[1:]]
        ok = all(abs(d) <= 10 for d in devs)
        print("%-34s 4x %+.1f%%, 16x %+.1f%% of linear: %s" %
              ("5 growth time", devs[0], devs[1], "met" if ok else "NOT met"))
        print("%-34s %s" % ("5 growth peak RSS",
                             ", ".join("%.1f MB" % (m / 1024) for _, _, m in growth)))


if __name__ == "__main__":
    main()
