#!/usr/bin/env python3
"""PDF output through the real binary, read back with poppler's tools.

pdfinfo gives the page count, the page size and the metadata, pdffonts the
fonts (every one embedded as a subset, with a ToUnicode map), pdftotext
-layout the text. For every input the words of every line of every page
must equal those of the text output of the same run (/EJECT splits the
text into its pages; without it the page count must still be the same).

Usage: run_pdf.py [--quick] BINARY
  --quick  a few small cases (for the binary under valgrind)
"""
import os
import re
import shutil
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "toolkit"))
from runs import work_dir, write_bytes  # noqa: E402

TOOLS = ("pdfinfo", "pdffonts", "pdftotext")
BINARY = None
FAILURES = []
PASSED = [0]
# The paper library reads these; every case sets what it needs.
BASE_ENV = {k: v for k, v in os.environ.items() if k not in ("PAPERSIZE", "PAPERCONF")}


def run(work, args, env=None):
    e = dict(BASE_ENV)
    e["PAPERSIZE"] = "a4"
    e.update(env or {})
    return subprocess.run([BINARY] + args, cwd=work, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=e, timeout=600)


def tool(*argv):
    return subprocess.run(list(argv), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=True).stdout.decode("utf-8", "replace")


def info(path):
    fields = {}
    for line in tool("pdfinfo", path).splitlines():
        key, _, value = line.partition(":")
        fields[key.strip()] = value.strip()
    return fields


def page_size(path):
    m = re.match(r"([\d.]+) x ([\d.]+) pts", info(path)["Page size"])
    return float(m.group(1)), float(m.group(2))


def words_of(text):
    """Each non-empty line as its words, the text read as NFC (a mark may
    come back composed with its letter)."""
    text = unicodedata.normalize("NFC", text)
    return [line.split() for line in text.splitlines() if line.split()]


def text_pages(data):
    """The pages of a text output written with /EJECT. A byte that is not
    UTF-8 is one character, as the PDF shows it."""
    text = re.sub("[\udc80-\udcff]", "\ufffd", data.decode("utf-8", "surrogateescape"))
    pages = text.split("\f")
    if pages and not pages[-1].strip("\r\n"):
        pages.pop()
    return [words_of(p.replace("\r\n", "\n")) for p in pages]


def pdf_pages(path):
    pages = tool("pdftotext", "-layout", "-enc", "UTF-8", path, "-").split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [words_of(p) for p in pages]


def check(name, condition, detail=""):
    if condition:
        PASSED[0] += 1
        print("ok   %s" % name)
    else:
        FAILURES.append(name)
        print("FAIL %s%s" % (name, ("\n  " + detail.replace("\n", "\n  ")) if detail else ""))


def first_difference(want, got):
    for i, (w, g) in enumerate(zip(want, got)):
        if w != g:
            for j, (lw, lg) in enumerate(zip(w, g)):
                if lw != lg:
                    return "page %d line %d:\n  text %r\n  pdf  %r" % (i + 1, j + 1, lw, lg)
            return "page %d: %d lines in the text, %d in the PDF" % (i + 1, len(w), len(g))
    return "%d pages in the text, %d in the PDF" % (len(want), len(got))


def same_pages(name, work, input_name, options):
    """The text with /EJECT and the PDF with and without it: same pages,
    same words on every line."""
    r = run(work, [input_name, "out.prn", "/OVERWRITE", "/EJECT"] + options)
    if r.returncode != 0:
        check(name, False, "text run failed: %r" % r.stdout[-300:])
        return
    with open(os.path.join(work, "out.prn"), "rb") as f:
        want = text_pages(f.read())
    for eject in ("/EJECT", "/-EJECT"):
        r = run(work, [input_name, "out.pdf", "/OVERWRITE", eject] + options)
        if r.returncode != 0 or r.stderr:
            check("%s %s" % (name, eject), False,
                  "status %d: %r %r" % (r.returncode, r.stdout[-300:], r.stderr[-300:]))
            continue
        path = os.path.join(work, "out.pdf")
        got = pdf_pages(path)
        pages = int(info(path)["Pages"])
        check("%s %s: %d pages, the words of every line" % (name, eject, len(want)),
              got == want and pages == len(want), first_difference(want, got))


def fonts_embedded(name, path):
    rows = tool("pdffonts", path).splitlines()[2:]
    ok = bool(rows)
    for row in rows:
        cols = row.split()
        # name type... encoding emb sub uni object ID
        emb, sub, uni = cols[-5], cols[-4], cols[-3]
        ok = ok and emb == "yes" and sub == "yes" and uni == "yes" and "+" in cols[0]
    check(name, ok, "\n".join(rows))
    return [row.split()[0].split("+", 1)[-1] for row in rows]


# ---------------------------------------------------------------- inputs

WORDS = ("ledger invoice column quarterly balance printer margin county region "
         "the of and to in is that for it as was with be by on not 1993 42 7 "
         "Dublin Cork Galway Sligo Kerry Mayo (a) [b] {c} back\\slash").split()
OTHER = ("λόγος θάλασσα Αθήνα слово книга Москва 中文 排版 北京 東京 日本語 "
         "한국어 café Zürich São Ærø naïve e\u0301te\u0301 co\u0302te").split()


def make_lines(count, seed, other=False):
    import random
    rnd = random.Random(seed)
    lines = []
    for _ in range(count):
        n = rnd.randint(0, 12)
        pool = WORDS + (OTHER * 2 if other else [])
        lines.append(" ".join(rnd.choice(pool) for _ in range(n)))
    return lines


def write_text(path, lines):
    write_bytes(path, ("\r\n".join(lines) + "\r\n").encode("utf-8"))


# ----------------------------------------------------------------- cases

def case_ascii(work, quick):
    write_text(os.path.join(work, "ascii.txt"), make_lines(300 if quick else 2500, 1))
    same_pages("ASCII text, defaults", work, "ascii.txt", [])
    if quick:
        return
    same_pages("ASCII text, /WRAP /COLUMNS=3 /LINES=40", work, "ascii.txt",
               ["/WRAP", "/COLUMNS=3", "/LINES=40"])
    same_pages("ASCII text, one column, labels", work, "ascii.txt",
               ["/COLUMNS=1", "/TITLEL1=Report of ^N", "/FOOTER1=Page ^B", "/TITLEB", "-"])
    path = os.path.join(work, "out.pdf")
    fonts_embedded("ASCII text: fonts embedded as subsets with ToUnicode", path)
    fields = info(path)
    check("metadata: title, creator, creation date",
          fields.get("Title") == "ascii.txt"
          and re.fullmatch(r"FOLIOSET \d+\.\d+\.\d+", fields.get("Creator", ""))
          and bool(fields.get("CreationDate")), repr(fields))


def case_form_feeds(work, quick):
    lines = make_lines(400, 2)
    for at in (5, 90, 91, 200, 333):
        lines[at] = "\f"
    lines[150] = "before\fafter"
    write_text(os.path.join(work, "ff.txt"), lines)
    same_pages("form feeds", work, "ff.txt", ["/LINES=30"])
    if not quick:
        same_pages("form feeds, one column", work, "ff.txt", ["/LINES=30", "/COLUMNS=1"])


def case_mixed(work, quick):
    write_text(os.path.join(work, "mixed.txt"), make_lines(120 if quick else 900, 3, other=True))
    same_pages("mixed-script UTF-8, /WRAP /COLUMNS=3", work, "mixed.txt",
               ["/WRAP", "/COLUMNS=3", "/WIDTH=100", "/LINES=50"])
    if quick:
        return
    names = fonts_embedded("mixed-script UTF-8: fonts embedded as subsets",
                           os.path.join(work, "out.pdf"))
    check("mixed-script UTF-8: the CJK characters from a fallback font",
          len(names) >= 2 and names[0] == "DejaVuSansMono", repr(names))
    # /CHARSET=BYTES: every byte a column, and still the same words.
    same_pages("mixed-script UTF-8, /CHARSET=BYTES", work, "mixed.txt", ["/CHARSET=BYTES"])


PAPERS = {"A4": (595.276, 841.89), "LETTER": (612, 792), "LEGAL": (612, 1008),
          "A3": (841.89, 1190.55), "A5": (419.528, 595.276)}


def close(size, want):
    return abs(size[0] - want[0]) < 0.01 and abs(size[1] - want[1]) < 0.01


def case_paper(work, quick):
    write_text(os.path.join(work, "p.txt"), make_lines(50, 4))
    out = os.path.join(work, "out.pdf")
    for name, size in PAPERS.items():
        if quick and name != "LETTER":
            continue
        for landscape in ([], ["/LANDSCAPE"]):
            r = run(work, ["p.txt", "out.pdf", "/OVERWRITE", "/PAPER=" + name.lower()] + landscape)
            want = size if not landscape else (size[1], size[0])
            ok = r.returncode == 0 and close(page_size(out), want)
            check("/PAPER=%s %s: %s x %s" % (name.lower(), " ".join(landscape), want[0], want[1]),
                  ok, r.stdout.decode(errors="replace")[-300:])
    if quick:
        return
    # The system's paper: PAPERSIZE, else the paper file, else A4.
    r = run(work, ["p.txt", "out.pdf", "/OVERWRITE"], {"PAPERSIZE": "letter"})
    check("PAPERSIZE=letter is the default", r.returncode == 0 and close(page_size(out), PAPERS["LETTER"]))
    conf = os.path.join(work, "papersize")
    write_bytes(conf, b"legal\n")
    r = run(work, ["p.txt", "out.pdf", "/OVERWRITE"], {"PAPERSIZE": "", "PAPERCONF": conf})
    check("the paper file (PAPERCONF) next", r.returncode == 0 and close(page_size(out), PAPERS["LEGAL"]))
    r = run(work, ["p.txt", "out.pdf", "/OVERWRITE"],
            {"PAPERSIZE": "", "PAPERCONF": os.path.join(work, "none")})
    check("A4 when nothing names a paper", r.returncode == 0 and close(page_size(out), PAPERS["A4"]))
    r = run(work, ["p.txt", "out.pdf", "/OVERWRITE", '/PAPER="Letter"'])
    check('/PAPER="Letter" (quoted)', r.returncode == 0 and close(page_size(out), PAPERS["LETTER"]))


def refused(work, name, args, message):
    target = os.path.join(work, args[1])
    write_bytes(os.path.join(work, "kept.pdf"), b"old")
    r = run(work, args)
    out = r.stdout.decode(errors="replace")
    with open(os.path.join(work, "kept.pdf"), "rb") as f:
        kept = f.read() == b"old"
    check(name, r.returncode == 1 and message in out and kept
          and (args[1] == "kept.pdf" or not os.path.exists(target))
          and not any(n.startswith(".") for n in os.listdir(work)),
          "status %d\n%s" % (r.returncode, out[-600:]))


def case_refusals(work, quick):
    write_text(os.path.join(work, "r.txt"), make_lines(20, 5))
    refused(work, "an unknown /PAPER is refused, nothing written", ["r.txt", "new.pdf", "/PAPER=B99X"],
            'Invalid /PAPER= specification.  Unknown paper "B99X"')
    refused(work, "an unknown /FONT is refused, nothing written",
            ["r.txt", "new.pdf", "/FONT=No Such Family"],
            'Invalid /FONT= specification.  No installed font family is called "No Such Family"')
    refused(work, "an unknown /PAPER with an existing output: kept", ["r.txt", "kept.pdf",
            "/OVERWRITE", "/PAPER=B99X"], "Unknown paper")
    if quick:
        return
    r = run(work, ["r.txt", "new.pdf"], {"PAPERSIZE": "b99x"})
    check("an unknown system paper (PAPERSIZE) is refused",
          r.returncode == 1 and b"Invalid paper size of the system" in r.stdout
          and not os.path.exists(os.path.join(work, "new.pdf")), r.stdout.decode()[-300:])


def case_choice(work, quick):
    write_text(os.path.join(work, "c.txt"), make_lines(30, 6))

    def is_pdf(name):
        with open(os.path.join(work, name), "rb") as f:
            return f.read(5) == b"%PDF-"

    r = run(work, ["c.txt", "UPPER.PDF"])
    check("an output name ending in .PDF (any case) is PDF", r.returncode == 0 and is_pdf("UPPER.PDF"))
    r = run(work, ["c.txt", "plain.pdf", "/-PDF"])
    check("/-PDF keeps a .pdf name text", r.returncode == 0 and not is_pdf("plain.pdf"))
    r = run(work, ["c.txt", "asked.prn", "/PDF"])
    check("/PDF with any name", r.returncode == 0 and is_pdf("asked.prn"))
    r = run(work, ["c.txt", "-", "/PDF"])
    check("/PDF to standard output", r.returncode == 0 and r.stdout.startswith(b"%PDF-")
          and r.stdout.rstrip().endswith(b"%%EOF"))
    r = run(work, ["c.txt", "codes.pdf", "/OVERWRITE", "/SETUP", "/027E", "/RESET", "/027@"])
    data = b""
    if os.path.exists(os.path.join(work, "codes.pdf")):
        with open(os.path.join(work, "codes.pdf"), "rb") as f:
            data = f.read()
    out = r.stdout.decode(errors="replace")
    check("/SETUP and /RESET: not in the PDF, and the report says so",
          r.returncode == 0 and data.startswith(b"%PDF-")
          and "  /SETUP and /RESET are for a printer: a PDF is written without them\n" in out
          and '  /PDF   /PAPER=A4   /FONT="Monospace"\n' in out, out)
    if quick:
        return
    r = run(work, ["c.txt", "sans.pdf", '/FONT="DejaVu Sans"'])
    names = fonts_embedded("/FONT=\"DejaVu Sans\": embedded", os.path.join(work, "sans.pdf"))
    check("/FONT=\"DejaVu Sans\" is the font", r.returncode == 0 and names[:1] == ["DejaVuSans"],
          repr(names))


def main():
    global BINARY
    argv = sys.argv[1:]
    quick = "--quick" in argv
    argv = [a for a in argv if a != "--quick"]
    if len(argv) != 1:
        print(__doc__)
        return 2
    BINARY = os.path.abspath(argv[0]) if os.path.sep in argv[0] else argv[0]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("FAIL poppler's tools are missing (%s); install poppler-utils" % ", ".join(missing))
        print("0 passed, 1 failed")
        return 1
    for case in (case_ascii, case_form_feeds, case_mixed, case_paper, case_refusals, case_choice):
        with work_dir("folioset-pdf-") as work:
            case(work, quick)
    print("%d passed, %d failed" % (PASSED[0], len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
