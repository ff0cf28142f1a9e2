#!/usr/bin/env python3
"""Benchmark of folioset against the tools people would use instead.

Generates every input deterministically (fixed seed) in a temporary
directory, runs each case several times and prints the medians side by
side with the peer tool's, and the peak resident memory of folioset.

    python3 bench/run_bench.py [--bin build-bench/folioset] [--runs 5]
                               [--records 1000000] [--cases 1,2,3,4,5,6,7,8]

Targets (ratios of wall times within the one run): plain text at most 0.3 of
pr's time and at most 3 times cat's copy of the input; /WRAP /COLUMNS=3 at
most 0.35 of fold | pr -3, /REFLOW at most 0.3 of fmt | pr -2; delimited
data, plain and with /BREAK /SUM /TALLY, at most 0.1 of column -t's and 0.6
of a mawk script that only printf-formats the fields; dBASE at most 0.5 of
dbview's; peak RSS under 16 MB everywhere, growth within 10% of linear,
UTF-8 text (case 6, a third of the words in other scripts, same byte size)
at most 1.3 times the ASCII text of case 1. A peer that is not installed is
skipped with a note (scripts/install-deps.sh bench installs them). PDF output (case 7): the text of case 1 as PDF in at most
10 times the time of its text output, at most 3 KB a page and 64 MB of peak
RSS; beside paps (with ghostscript where installed) on the first 60,000
lines. Delimited data with a name row and no .DEF file (case 8, its layout
read from the data in a first pass) at most 1.5 times the same file read
with the hand-written .DEF file.
"""

import argparse
import os
import random
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SEED = 19931028
RSS_LIMIT_KB = 16 * 1024
PDF_RSS_LIMIT_KB = 64 * 1024
PDF_LINES_FOR_PAPS = 60_000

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


# Words of other scripts for the UTF-8 case: Greek, Cyrillic, Chinese and
# Japanese (two columns a character), accented Latin.
OTHER_WORDS = ("λόγος θάλασσα και του Αθήνα слово книга и в Москва "
               "中文 排版 北京 東京 日本語 café Zürich São Ærø").split()


def make_utf8_text(path, size, seed=SEED):
    """Lines like make_text's with a third of the words from OTHER_WORDS,
    cut at a line end to `size` bytes, so it matches the ASCII file."""
    rnd = random.Random(seed + 3)
    words = [rnd.choice(OTHER_WORDS) if rnd.random() < 1 / 3 else rnd.choice(WORDS)
             for _ in range(400_000)]
    stream = " ".join(words)
    limit = len(stream) - 100
    written = 0
    with open(path, "wb") as f:
        while written < size:
            chunk = []
            for _ in range(10_000):
                n = rnd.randint(0, 90)
                start = rnd.randint(0, limit)
                chunk.append(stream[start:start + n])
            data = ("\r\n".join(chunk) + "\r\n").encode("utf-8")
            if written + len(data) > size:
                data = data[:size - written]
                data = data[:data.rfind(b"\r\n") + 2]
                # The last few bytes as one line of ASCII, to the exact size.
                rest = size - written - len(data)
                if rest >= 2:
                    data += b"x" * (rest - 2) + b"\r\n"
                f.write(data)
                break
            f.write(data)
            written += len(data)


def add_name_row(src, dst):
    """The delimited file with a row of column names in front, as exports
    write it."""
    with open(src, "rb") as f, open(dst, "wb") as out:
        out.write(b"region,customer,qty,amount,date\r\n")
        shutil.copyfileobj(f, out, 1 << 20)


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


class Sample:
    def __init__(self):
        self.wall = []
        self.cpu = []
        self.user = []
        self.rss = []
        self.written = []  # MB the kernel wrote to disk during the run

    def median_wall(self):
        return statistics.median(self.wall)

    def median_cpu(self):
        return statistics.median(self.cpu)

    def median_user(self):
        return statistics.median(self.user)

    def peak_rss(self):
        return max(self.rss)


def pages_written():
    """Pages the kernel has written to disk so far, or None."""
    try:
        with open("/proc/vmstat") as f:
            for line in f:
                if line.startswith("nr_written "):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_once(argv, cwd, out_path, sample, before=None):
    """Runs argv with stdin from /dev/null and stdout to out_path, adding its
    wall time, CPU time (user + system) and peak RSS to sample. `before`, if
    given, is called first, untimed."""
    if before is not None:
        before()
    # The child's own getrusage would count this Python process too: a
    # forked or vforked child inherits its high-water mark until exec. GNU
    # time is a small process in between, so its figure is the program's.
    report = os.path.join(cwd, ".usage")
    use_time = os.access(TIME, os.X_OK)
    full = [TIME, "-o", report, "-f", "%M"] + argv if use_time else argv
    written_before = pages_written()
    with open(os.devnull, "rb") as devnull, open(out_path, "wb") as out:
        start = time.perf_counter()
        proc = subprocess.Popen(full, cwd=cwd, stdin=devnull, stdout=out,
                                stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        err = proc.stderr.read().decode(errors="replace")
        proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("%s failed with status %d\n%s" % (" ".join(argv), code, err))
    if sample is None:
        return
    sample.wall.append(elapsed)
    written_after = pages_written()
    if written_before is not None and written_after is not None:
        sample.written.append((written_after - written_before) * 4096 / 1e6)
    # wait4 reports the child with the children it reaped: the program's
    # CPU time to the microsecond (GNU time's own is a millisecond or so).
    sample.cpu.append(usage.ru_utime + usage.ru_stime)
    sample.user.append(usage.ru_utime)
    if use_time:
        with open(report) as f:
            sample.rss.append(int(f.read().split()[-1]))
    else:
        sample.rss.append(usage.ru_maxrss)


def measure(commands, cwd, runs, before=None):
    """commands: list of (argv, stdout file). Each command gets one untimed
    warm-up run and then its timed runs back to back. (Taking turns with the
    peer was tried: on this kind of virtual machine, memory freed a few
    seconds earlier is handed back to the host and costs again when touched,
    so every program paid for the pages the other one had just freed.)"""
    samples = [Sample() for _ in commands]
    for i, ((argv, out), sample) in enumerate(zip(commands, samples)):
        hook = before if i == 0 else None
        run_once(argv, cwd, out, None, hook)
        for _ in range(runs):
            run_once(argv, cwd, out, sample, hook)
    return samples


def size_mb(path):
    return os.path.getsize(path) / 1e6


# ----------------------------------------------------------------- main

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_bin = os.path.join(os.path.dirname(here), "build-bench", "folioset")
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=default_bin, help="folioset binary")
    ap.add_argument("--runs", type=int, default=5, help="timed runs per case")
    ap.add_argument("--records", type=int, default=1_000_000,
                    help="lines or records of the 1x inputs")
    ap.add_argument("--cases", default="1,2,3,4,5,6,7,8", help="cases to run")
    ap.add_argument("--keep", action="store_true", help="keep the temp dir")
    args = ap.parse_args()
    folioset = os.path.abspath(args.bin)
    if not os.access(folioset, os.X_OK):
        sys.exit("no folioset binary at %s (build it first)" % folioset)
    cases = {int(c) for c in args.cases.split(",") if c.strip()}
    n = args.records

    work = tempfile.mkdtemp(prefix="folioset-bench-")
    console = os.path.join(work, "console.txt")
    peer_out = os.path.join(work, "peer.out")
    rows = []   # (case, folioset Sample, peer Sample or None, peer name)
    notes = []

    def fs(name, words, out="out.prn"):
        # /OVERWRITE: the repeated runs replace the output without asking.
        return ([folioset, name, out, "/OVERWRITE"] + words, console)

    def have(tool, label):
        if shutil.which(tool) is None:
            notes.append("%s: %s not installed, pair skipped" % (label, tool))
            return False
        return True

    def case(label, fs_cmd, peer_argv=None, peer_name="", runs=None, more=(), before=None):
        """`more`: further (argv, name) peers, each a row of its own with the
        same folioset figures; a None argv is a peer that is missing."""
        peers = [(peer_argv, peer_name)] + list(more)
        present = [(a, name) for a, name in peers if a]
        commands = [fs_cmd] + [(a, peer_out) for a, _ in present]
        samples = measure(commands, work, runs or args.runs, before)
        if not present:
            rows.append((label, samples[0], None, peer_name))
        for (_, name), sample in zip(present, samples[1:]):
            rows.append((label, samples[0], sample, name))
        print("  done: %s" % label, flush=True)
        return samples[0]

    def shell(command, tool, label):
        # A pipeline of peers, run as one command; all of its tools must be there.
        for t in tool.split():
            if not have(t, label):
                return None
        return ["sh", "-c", command]

    load_before = os.getloadavg()[0]
    try:
        t0 = time.perf_counter()
        text = os.path.join(work, "text.txt")
        if cases & {1, 2, 5, 6, 7}:
            make_text(text, n)
        if 6 in cases:
            make_utf8_text(os.path.join(work, "utf8.txt"), os.path.getsize(text))
        if cases & {3, 8}:
            make_delimited(os.path.join(work, "data.csv"), n)
            with open(os.path.join(work, "data.def"), "wb") as f:
                f.write(DELIMITED_DEF.encode())
        if 8 in cases:
            add_name_row(os.path.join(work, "data.csv"), os.path.join(work, "named.csv"))
        if 4 in cases:
            make_dbf(os.path.join(work, "table.dbf"), n)
        # On disk before any timing: the kernel writing the fresh inputs
        # back would otherwise land on whichever runs come first.
        os.sync()
        print("inputs generated in %.1f s in %s" % (time.perf_counter() - t0, work))
        for name in ("text.txt", "utf8.txt", "data.csv", "named.csv", "table.dbf"):
            p = os.path.join(work, name)
            if os.path.exists(p):
                print("  %-10s %7.1f MB" % (name, size_mb(p)))
        sys.stdout.flush()

        # The floor for the text: the input copied to a file.
        cat = ["cat", "text.txt"]
        if 1 in cases:
            pr = ["pr", "-2", "-l60", "-w80", "-S | ", "text.txt"]
            case("1 text, defaults", fs("text.txt", []),
                 pr if have("pr", "1 text") else None, "pr -2",
                 more=[(cat if have("cat", "1 text") else None, "cat")])
        if 6 in cases:
            case("6 UTF-8 text, defaults", fs("utf8.txt", []))
            if 1 not in cases:
                case("1 text, defaults", fs("text.txt", []))
        if 2 in cases:
            case("2 text /WRAP /COLUMNS=3", fs("text.txt", ["/WRAP", "/COLUMNS=3"]),
                 shell("fold -s -w 24 text.txt | pr -3 -l60 -w80", "fold pr", "2 wrap"),
                 "fold | pr -3")
            case("2 text /REFLOW", fs("text.txt", ["/REFLOW"]),
                 shell("fmt -w 38 text.txt | pr -2 -l60 -w80", "fmt pr", "2 reflow"),
                 "fmt | pr -2")
        if 3 in cases:
            col = ["column", "-t", "-s,", "data.csv"]
            col = col if have("column", "3 delimited") else None
            awk = ["mawk", "-F,", '{printf "%-22s %-22s %8d %12.2f %s\\r\\n", '
                   '$1, $2, $3, $4, $5}', "data.csv"]
            awk = awk if have("mawk", "3 delimited") else None
            data = ["/FROM", "ASCII", "/DEF=data.def"]
            case("3 delimited, plain", fs("data.csv", data), col, "column -t",
                 more=[(awk, "mawk printf")])
            case("3 delimited /BREAK /SUM /TALLY",
                 fs("data.csv", data + ["/BREAK=V1", "/SUM=V4", "/TALLY"]),
                 col, "column -t", more=[(awk, "mawk printf")])
        if 8 in cases:
            # The same records under a name row: read with the hand-written
            # .DEF file (/NAMES keeps the name row out), and with none, the
            # layout read from the data and written to named.def, which each
            # run must find missing again.
            def no_def():
                for name in ("named.def", "named.DEF"):
                    if os.path.exists(os.path.join(work, name)):
                        os.remove(os.path.join(work, name))
            case("8 delimited, hand-written .DEF",
                 fs("named.csv", ["/FROM", "ASCII", "/DEF=data.def", "/NAMES"]))
            case("8 delimited, layout from data", fs("named.csv", ["/FROM", "ASCII"]),
                 before=no_def)
        if 4 in cases:
            dbv = ["dbview", "-b", "-t", "table.dbf"]
            case("4 dBASE table", fs("table.dbf", []),
                 dbv if have("dbview", "4 dBASE") else None, "dbview -b -t")
        pdf_pages = None
        if 7 in cases:
            # The paper is named, so that the system's setting does not move
            # the page count.
            case("7 text as PDF", fs("text.txt", ["/PAPER=A4"], "out.pdf"))
            if 1 not in cases:
                case("1 text, defaults", fs("text.txt", []))
            pdf_path = os.path.join(work, "out.pdf")
            if shutil.which("pdfinfo"):
                info = subprocess.run(["pdfinfo", pdf_path], stdout=subprocess.PIPE,
                                      check=True).stdout.decode()
                pdf_pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
            pdf_bytes = os.path.getsize(pdf_path)
            # paps and ghostscript on a part of the same text, where installed.
            part = os.path.join(work, "part.txt")
            with open(text, "rb") as f, open(part, "wb") as g:
                for _, line in zip(range(PDF_LINES_FOR_PAPS), f):
                    g.write(line)
            case("7 %d lines as PDF" % PDF_LINES_FOR_PAPS,
                 fs("part.txt", ["/PAPER=A4"], "out.pdf"))
            if have("paps", "7 PDF"):
                paps = ["sh", "-c", "paps part.txt > paps.ps" +
                        (" && gs -q -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=paps.pdf"
                         " paps.ps" if shutil.which("gs") else "")]
                case("7 paps (+ gs) on %d lines" % PDF_LINES_FOR_PAPS, (paps, peer_out),
                     runs=1)
        growth = []
        if 5 in cases:
            for times in (1, 4, 16):
                name = "text.txt" if times == 1 else "text%dx.txt" % times
                if times > 1:
                    repeat_file(text, os.path.join(work, name), times)
                    os.sync()
                # The floor: writing and removing as many bytes as the
                # staging file holds (200 a line), which no run avoids.
                mb = max(1, times * n * 200 // (1 << 20))
                floor = ["sh", "-c", "dd if=/dev/zero of=floor.bin bs=1M count=%d "
                         "status=none && rm floor.bin" % mb]
                # The smaller sizes get more runs, as long in all as the 16x
                # ones: every growth ratio rests on the 1x median.
                s = case("5 growth %2dx (%d lines)" % (times, times * n), fs(name, []),
                         floor, "dd %d MB + rm" % mb, runs=args.runs * 16 // times)
                growth.append((times, s))
                if times > 1:
                    os.remove(os.path.join(work, name))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    load_after = os.getloadavg()[0]

    print()
    print("medians of %d runs after one warm-up run (growth: %d, %d and %d); "
          "load average %.1f before, %.1f after"
          % (args.runs, args.runs * 16, args.runs * 4, args.runs, load_before, load_after))
    print("%-32s %9s %9s %6s %8s %8s %6s %9s  %s" % (
        "case", "fs wall", "peer wall", "ratio", "fs cpu", "peer cpu", "ratio",
        "fs RSS", "peer"))

    def ratio(a, b):
        return "%6.2f" % (a / b) if b else "%6s" % "-"

    for label, f, p, pname in rows:
        pw = p.median_wall() if p else None
        pc = p.median_cpu() if p else None
        print("%-32s %8.3fs %9s %s %7.3fs %8s %s %6.1f MB  %s" % (
            label, f.median_wall(), "%8.3fs" % pw if p else "-", ratio(f.median_wall(), pw),
            f.median_cpu(), "%7.3fs" % pc if p else "-", ratio(f.median_cpu(), pc),
            f.peak_rss() / 1024, pname))
    for note in notes:
        print("note:", note)

    # Verdicts against the targets (on wall time, as the table's first ratio).
    print()
    targets = {("1 text, defaults", "pr -2"): 0.3, ("1 text, defaults", "cat"): 3.0,
               ("2 text /WRAP /COLUMNS=3", "fold | pr -3"): 0.35,
               ("2 text /REFLOW", "fmt | pr -2"): 0.3,
               ("3 delimited, plain", "column -t"): 0.1,
               ("3 delimited, plain", "mawk printf"): 0.6,
               ("3 delimited /BREAK /SUM /TALLY", "column -t"): 0.1,
               ("3 delimited /BREAK /SUM /TALLY", "mawk printf"): 0.6,
               ("4 dBASE table", "dbview -b -t"): 0.5}
    for label, f, p, pname in rows:
        target = targets.get((label, pname))
        if target and p:
            r = f.median_wall() / p.median_wall()
            print("%-32s ratio %.2f to %-12s vs target %.2f: %s" %
                  (label, r, pname, target, "met" if r <= target else "NOT met"))
    by_label = {r[0]: r[1] for r in rows}
    if "6 UTF-8 text, defaults" in by_label and "1 text, defaults" in by_label:
        r = (by_label["6 UTF-8 text, defaults"].median_wall()
             / by_label["1 text, defaults"].median_wall())
        print("%-32s ratio %.2f to the ASCII text vs target 1.30: %s" %
              ("6 UTF-8 text, defaults", r, "met" if r <= 1.3 else "NOT met"))
    if "7 text as PDF" in by_label and "1 text, defaults" in by_label:
        pdf = by_label["7 text as PDF"]
        r = pdf.median_wall() / by_label["1 text, defaults"].median_wall()
        print("%-32s ratio %.2f to the text output vs target 10: %s" %
              ("7 text as PDF", r, "met" if r <= 10 else "NOT met"))
        if pdf_pages:
            per_page = pdf_bytes / pdf_pages
            print("%-32s %d pages, %.0f bytes a page vs 3072: %s" %
                  ("7 text as PDF, size", pdf_pages, per_page,
                   "met" if per_page <= 3072 else "NOT met"))
        print("%-32s %.1f MB vs 64 MB: %s" % ("7 text as PDF, peak RSS", pdf.peak_rss() / 1024,
                                              "met" if pdf.peak_rss() < PDF_RSS_LIMIT_KB
                                              else "NOT met"))
    if "8 delimited, layout from data" in by_label and "8 delimited, hand-written .DEF" in by_label:
        for what, get in (("wall", Sample.median_wall), ("cpu", Sample.median_cpu)):
            r = (get(by_label["8 delimited, layout from data"])
                 / get(by_label["8 delimited, hand-written .DEF"]))
            print("%-32s %s %.2f times the hand-written .DEF vs target 1.50: %s" %
                  ("8 layout from data", what, r, "met" if r <= 1.5 else "NOT met"))
    worst = max((r[1].peak_rss() for r in rows if not r[0].startswith("7 ")), default=0)
    if rows:
        print("%-32s %.1f MB vs 16 MB: %s" % ("peak RSS (all text cases)", worst / 1024,
                                             "met" if worst < RSS_LIMIT_KB else "NOT met"))
    growth_peers = [r[2] for r in rows if r[0].startswith("5 growth")]
    if len(growth) == 3:
        base = growth[0][1]
        # User time is the program's own work; system time also holds what
        # the kernel does with the staging file's pages (writing them back
        # to disk once they pass its dirty-page threshold).
        for what, get in (("wall", Sample.median_wall), ("cpu", Sample.median_cpu),
                          ("user", Sample.median_user)):
            devs = [(get(s) / (k * get(base)) - 1) * 100 for k, s in growth[1:]]
            ok = all(abs(d) <= 10 for d in devs)
            print("%-32s 4x %+.1f%%, 16x %+.1f%% of linear: %s" %
                  ("5 growth, %s time" % what, devs[0], devs[1], "met" if ok else "NOT met"))
        if all(p for p in growth_peers):
            # The same measure for the floor: how linear the machine itself
            # is at writing and removing that many bytes.
            devs = [(p.median_wall() / (k * growth_peers[0].median_wall()) - 1) * 100
                    for (k, _), p in zip(growth[1:], growth_peers[1:])]
            print("%-32s 4x %+.1f%%, 16x %+.1f%% of linear" %
                  ("5 growth, I/O floor wall time", devs[0], devs[1]))
            print("%-32s %s" % ("5 growth, time / I/O floor", ", ".join(
                "%.2f" % (s.median_wall() / p.median_wall())
                for (_, s), p in zip(growth, growth_peers))))
        if all(s.written for _, s in growth):
            print("%-32s %s" % ("5 growth, written to disk", ", ".join(
                "%.0f MB" % statistics.median(s.written) for _, s in growth)))
        print("%-32s %s" % ("5 growth, peak RSS",
                             ", ".join("%.1f MB" % (s.peak_rss() / 1024) for _, s in growth)))


if __name__ == "__main__":
    main()
