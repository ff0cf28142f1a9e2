#!/usr/bin/env python3
"""Reads the sample tables with an independent dBASE reader (python3-dbfread)
and writes, or checks, what the unit tests compare the program's own reading
with: tests/data/dbase/<table>.values.

  compare_with_reader.py            check the .values files against the reader
  compare_with_reader.py --write    (re)write them

Format of a .values file (bytes as latin-1, LF line ends):
  #fields
  NAME<TAB>TYPE<TAB>LENGTH<TAB>DECIMALS      one line a field, header order
  #records <count of records that are not deleted>
  VALUE<TAB>VALUE...                         one line a record that is not
                                             deleted, each value with the
                                             blanks at both ends removed
"""
import os
import sys

try:
    import dbfread
except ImportError:
    sys.exit("python3-dbfread is needed: apt-get install -y python3-dbfread")

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data", "dbase")
TABLES = ["nc", "columbus", "eire"]


def expected_text(table_path):
    table = dbfread.DBF(table_path, raw=True, load=True, encoding="latin-1",
                        char_decode_errors="strict")
    lines = ["#fields"]
    for f in table.fields:
        lines.append("\t".join([f.name, f.type, str(f.length),
                                str(f.decimal_count)]))
    lines.append("#records %d" % len(table.records))
    for record in table.records:
        values = []
        for f in table.fields:
            raw = record[f.name]
            value = raw.strip(b" ").decode("latin-1")
            if "\t" in value or "\n" in value:
                sys.exit("%s: a value holds a TAB or LF" % table_path)
            values.append(value)
        lines.append("\t".join(values))
    return "\n".join(lines) + "\n"


def main():
    write = "--write" in sys.argv[1:]
    failed = 0
    for name in TABLES:
        text = expected_text(os.path.join(DATA, name + ".dbf"))
        path = os.path.join(DATA, name + ".values")
        if write:
            with open(path, "w", encoding="latin-1", newline="\n") as out:
                out.write(text)
            print("wrote", path)
            continue
        try:
            with open(path, encoding="latin-1", newline="") as f:
                current = f.read()
        except FileNotFoundError:
            current = None
        if current == text:
            print("ok", name)
        else:
            print("DIFFERS", name)
            failed += 1
    if not write:
        print("%d passed, %d failed" % (len(TABLES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
