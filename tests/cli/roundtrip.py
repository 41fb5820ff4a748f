#!/usr/bin/python3
"""Round-trip property: generated CSV files (quotes, delimiters, CR and LF inside fields, characters from every
Unicode plane, numbers, dates, leading zeros) imported by quillbrook-import in both modes, saved as .xlsx and
read back by openpyxl, give exactly their fields."""
import datetime
import os
import random
import re
import subprocess
import sys
import tempfile

import openpyxl

# Characters from each plane that XML and a worksheet can hold: no C0 controls but tab, CR and LF, no
# surrogates, no U+FFFE or U+FFFF.
PLANES = [
    (0x20, 0x7E), (0xA0, 0x2FF), (0x370, 0x3FF), (0x400, 0x4FF), (0x4E00, 0x9FFF), (0xAC00, 0xD7A3),
    (0xE000, 0xF8FF), (0xFB00, 0xFFFD),
    (0x1F300, 0x1F64F), (0x10000, 0x1007F),  # plane 1
    (0x20000, 0x2A6DF),  # plane 2
    (0x30000, 0x3134A),  # plane 3
    (0xE0020, 0xE007F),  # plane 14
    (0xF0000, 0xFFFFD), (0x100000, 0x10FFFD),  # planes 15 and 16
]
SPECIAL = [",", ";", "\t", '"', "\r", "\n", "\r\n", " ", "=", "+", "-", "@", "'"]


def random_text(rng):
    parts = []
    for _ in range(rng.randint(0, 8)):
        if rng.random() < 0.35:
            parts.append(rng.choice(SPECIAL))
        else:
            low, high = rng.choice(PLANES)
            parts.append(chr(rng.randint(low, high)))
    return "".join(parts)


def random_field(rng):
    kind = rng.randrange(7)
    if kind == 0:
        whole = str(rng.randint(0, 10 ** rng.randint(1, 9)))
        decimals = rng.choice(["", "." + str(rng.randint(0, 999)).rjust(rng.randint(1, 3), "0")])
        return rng.choice(["", "-"]) + whole + decimals if whole != "0" or decimals else whole
    if kind == 1:
        day = datetime.date(1950, 1, 1) + datetime.timedelta(days=rng.randint(0, 40000))
        return day.isoformat()
    if kind == 2:
        return "0" + str(rng.randint(0, 99999))  # a leading zero keeps it text
    if kind == 3:
        return ""
    return random_text(rng)


def encode_field(rng, field):
    if any(c in field for c in ',;|\t"\r\n') or (field and rng.random() < 0.2):
        return '"' + field.replace('"', '""') + '"'
    return field


def write_csv(rng, path):
    # A table: every row has the file's number of fields (at least two, or the delimiter would be left to
    # chance), as the delimiter decision reads it from the rows agreeing.
    width = rng.randint(2, 7)
    rows = [[random_field(rng) for _ in range(width)] for _ in range(rng.randint(1, 25))]
    delimiter = rng.choice([",", ";", "\t"])
    line_end = rng.choice(["\r\n", "\n", "\r"])
    text = line_end.join(delimiter.join(encode_field(rng, field) for field in row) for row in rows)
    # A row whose fields are all empty is an empty line: no cells.
    encoding = rng.choice(["utf-8", "utf-8-sig", "utf-16"])
    with open(path, "wb") as out:
        out.write(text.encode(encoding))
    return [normalised(row) for row in rows]


def normalised(row):
    row = list(row)
    while row and row[-1] == "":
        row.pop()
    return row


class Number:
    """A number cell, equal to the field it came from: the same value, and in a plain decimal the same
    decimals shown. Spaces around a number and `.5` for 0.5 are how it was written, not its value."""

    def __init__(self, value, places):
        self.value, self.places = value, places

    def __eq__(self, other):
        if not isinstance(other, str):
            return isinstance(other, Number) and (other.value, other.places) == (self.value, self.places)
        try:
            same = float(other.strip()) == self.value
        except ValueError:
            return False
        plain = re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", other) is not None
        return same and (not plain or self.places is None or "%.*f" % (self.places, self.value) == other)

    def __repr__(self):
        return "Number(%r)" % self.value


def shown(cell):
    value = cell.value
    if value is None:
        return ""
    if isinstance(value, datetime.datetime):
        return value.date().isoformat()
    if isinstance(value, bool):
        check(False, "a truth value came back: %r" % value)
    if isinstance(value, (int, float)):
        decimals = re.fullmatch(r"0(?:\.(0+))?", cell.number_format or "")
        return Number(value, len(decimals.group(1) or "") if decimals else None)
    return value


def sheet_rows(sheet):
    return [normalised([shown(cell) for cell in row]) for row in sheet.iter_rows()]


def trimmed(rows):
    rows = list(rows)
    while rows and rows[-1] == []:
        rows.pop()
    return rows


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def first_difference(got, expected):
    for index, (a, b) in enumerate(zip(got, expected)):
        if a != b:
            return "row %d: got %r, expected %r" % (index + 1, a, b)
    return "got %d rows, expected %d" % (len(got), len(expected))


def main():
    program = sys.argv[1]
    seeds = [int(seed) for seed in sys.argv[2:]] or [1, 2, 3, 4, 5]
    for seed in seeds:
        rng = random.Random(seed)
        with tempfile.TemporaryDirectory() as folder:
            paths, expected = [], []
            for number in range(rng.randint(2, 6)):
                path = os.path.join(folder, "f%d.csv" % number)
                expected.append(write_csv(rng, path))
                paths.append(path)

            separate = os.path.join(folder, "separate.xlsx")
            run = subprocess.run([program, "--separate-sheets", "-o", separate] + paths,
                                 capture_output=True, text=True)
            check(run.returncode == 0, "seed %d, separate sheets: %s" % (seed, run.stderr))
            book = openpyxl.load_workbook(separate)
            for number, rows in enumerate(expected):
                got = trimmed(sheet_rows(book["f%d.csv" % number]))
                check(got == trimmed(rows), "seed %d, sheet f%d.csv: %s" %
                      (seed, number, first_difference(got, trimmed(rows))))

            one = os.path.join(folder, "one.xlsx")
            run = subprocess.run([program, "--one-sheet", "-o", one] + paths, capture_output=True, text=True)
            check(run.returncode == 0, "seed %d, one sheet: %s" % (seed, run.stderr))
            stacked = [row for rows in expected for row in rows]
            got = trimmed(sheet_rows(openpyxl.load_workbook(one).active))
            check(got == trimmed(stacked), "seed %d, one sheet: %s" % (seed, first_difference(got, trimmed(stacked))))
    print("fields round-trip in both modes for seeds", seeds)


if __name__ == "__main__":
    main()
