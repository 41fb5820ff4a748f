#!/usr/bin/python3
"""The fastest peer that writes a compressed .xlsx: Python's csv module and XlsxWriter in constant-memory mode.

Every cell is written as it was read, as text; one sheet holds every file's rows in order, or each file gets a
sheet named after it (cut to 31 characters, with a number when the name is taken).

Usage: xlsxwriterpeer.py one|separate OUTPUT.xlsx FILE...
"""
import csv
import os
import sys

import xlsxwriter


def rows_of(path):
    with open(path, newline="", encoding="utf-8", errors="surrogateescape") as source:
        yield from csv.reader(source)


def write_rows(sheet, rows, first_row=0):
    row_number = first_row
    for row in rows:
        for column, value in enumerate(row):
            sheet.write_string(row_number, column, value)
        row_number += 1
    return row_number


def sheet_name(path, taken):
    stem = os.path.splitext(os.path.basename(path))[0][:31]
    name, suffix = stem, 1
    while name.lower() in taken:
        suffix += 1
        name = "{} ({})".format(stem[:26], suffix)
    taken.add(name.lower())
    return name


def main():
    mode, output, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    workbook = xlsxwriter.Workbook(output, {"constant_memory": True, "strings_to_numbers": False})
    if mode == "one":
        sheet = workbook.add_worksheet("Sheet1")
        row_number = 0
        for path in paths:
            row_number = write_rows(sheet, rows_of(path), row_number)
    else:
        taken = set()
        for path in paths:
            write_rows(workbook.add_worksheet(sheet_name(path, taken)), rows_of(path))
    workbook.close()


if __name__ == "__main__":
    main()
