#!/usr/bin/env python3
"""Checks the expected page of an end-to-end case laid out in columns, with
its own width rules rather than the program's: every cell of every row but
the last is exactly the column width in display columns, so that every
delimiter stands at its column, and every cell is valid UTF-8 unless it is a
piece of an input line that is not (such a cell is measured in bytes).

run_e2e.py compares the program's output with this page byte for byte, so
what holds for the page holds for the output.

Usage: check_display_columns.py CASE_DIR COLUMN_WIDTH DELIMITER
"""
import os
import sys
import unicodedata


def display_width(text):
    width = 0
    for ch in text:
        category = unicodedata.category(ch)
        if category == "Cc":
            width += 1
        elif category in ("Mn", "Me", "Cf"):
            pass
        elif unicodedata.east_asian_width(ch) in ("W", "F"):
            width += 2
        else:
            width += 1
    return width


def cell_width(cell, invalid_lines):
    try:
        return display_width(cell.decode("utf-8"))
    except UnicodeDecodeError:
        piece = cell.strip(b" ")
        if not any(piece in line for line in invalid_lines):
            raise AssertionError("cell %r is not valid UTF-8 and no piece of an invalid line" % cell)
        return len(cell)


def main():
    case_dir, column_width, delimiter = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
    with open(os.path.join(case_dir, "in", "IN.TXT"), "rb") as f:
        invalid_lines = []
        for line in f.read().split(b"\r\n"):
            try:
                line.decode("utf-8")
            except UnicodeDecodeError:
                invalid_lines.append(line)
    with open(os.path.join(case_dir, "expect", "files", "OUT.PRN"), "rb") as f:
        rows = f.read().split(b"\r\n")
    problems = []
    checked = 0
    for number, row in enumerate(rows, 1):
        if delimiter not in row:
            continue
        # Trailing blanks are removed from a row, so an empty last column
        # leaves the delimiter without its own.
        if row.endswith(delimiter.rstrip(b" ")):
            row += delimiter[len(delimiter.rstrip(b" ")):]
        cells = row.split(delimiter)
        for cell in cells[:-1]:
            try:
                width = cell_width(cell, invalid_lines)
            except AssertionError as e:
                problems.append("row %d: %s" % (number, e))
                continue
            if width != column_width:
                problems.append("row %d: cell %r is %d columns, not %d"
                                % (number, cell, width, column_width))
        try:
            if cell_width(cells[-1], invalid_lines) > column_width:
                problems.append("row %d: last cell wider than the column" % number)
        except AssertionError as e:
            problems.append("row %d: %s" % (number, e))
        checked += 1
    if checked == 0:
        problems.append("no row holds the delimiter")
    for p in problems:
        print(p)
    print("%d rows checked, %d problems" % (checked, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
