#!/usr/bin/python3
"""Files with different columns aligned by header, and rows past a sheet's last row continued on new
sheets, through quillbrook-import, read back by openpyxl."""
import os
import subprocess
import sys
import tempfile

import openpyxl

from clitest import write, values, check


def check_aligned(program, folder):
    """Reordered, missing, extra and repeated names; spaces around names; blank lines; a source column."""
    first = write(folder, "first.csv", b"id,name,x,x\r\n1,Ann,a1,a2\r\n\r\n2,Bob,b1,b2\r\n")
    second = write(folder, "second.csv", b"x; name ;id;city\n3x;Cy;3;Oslo\n")
    third = write(folder, "third.csv", b"city\tx\tx\tid\nRiga\td1\td2\t4\n")
    same = write(folder, "same.csv", b"id,name,x,x\r\n5,Eve,e1,e2\r\n")

    cases = [
        ([], [["id", "name", "x", "x", "city"],
              [1, "Ann", "a1", "a2", None],
              [2, "Bob", "b1", "b2", None],
              [3, "Cy", "3x", None, "Oslo"],
              [4, None, "d1", "d2", "Riga"],
              [5, "Eve", "e1", "e2", None]]),
        (["--source-column"], [["Source", "id", "name", "x", "x", "city"],
                               [first, 1, "Ann", "a1", "a2", None],
                               [first, 2, "Bob", "b1", "b2", None],
                               [second, 3, "Cy", "3x", None, "Oslo"],
                               [third, 4, None, "d1", "d2", "Riga"],
                               [same, 5, "Eve", "e1", "e2", None]]),
    ]
    for extra, expected in cases:
        output = os.path.join(folder, "aligned.xlsx")
        run = subprocess.run([program, "--one-sheet", "--align-columns", *extra, "-o", output,
                              first, second, third, same], capture_output=True, text=True)
        check(run.returncode == 0, "aligned run {}: {} {}".format(extra, run.returncode, run.stderr))
        # The files whose header differs are told, one line each; the one with the same header is not.
        told = [line for line in run.stderr.splitlines() if line]
        check(told == ["quillbrook-import: {}: columns differ from the first file's; aligned by header".format(path)
                       for path in (second, third)], told)
        sheet = openpyxl.load_workbook(output).active
        check(values(sheet) == expected, values(sheet))
        # One table: its header row frozen and filtered.
        check(sheet.freeze_panes == "A2" and sheet.auto_filter.ref, (sheet.freeze_panes, sheet.auto_filter.ref))

    run = subprocess.run([program, "--separate-sheets", "--align-columns", "-o",
                          os.path.join(folder, "no.xlsx"), first], capture_output=True, text=True)
    check(run.returncode == 2 and "--align-columns needs --one-sheet" in run.stderr, run.stderr)


LIMIT = 1048576


def numbers(sheet):
    """The first cell of every row, read in read-only mode, which holds a million rows in little memory."""
    return [row[0] for row in sheet.iter_rows(values_only=True)]


def check_continued(program, folder):
    """A file of 1,048,576 + 1,000 rows: every row once and in order across the sheets, in both modes."""
    total = LIMIT + 1000
    big = os.path.join(folder, "big.csv")
    with open(big, "w") as out:
        out.write("n\n")
        out.write("\n".join(str(number) for number in range(1, total)))
        out.write("\n")

    output = os.path.join(folder, "continued.xlsx")
    run = subprocess.run([program, "--one-sheet", "--header-once", "--continue-sheets", "-o", output, big],
                         capture_output=True, text=True)
    check(run.returncode == 0 and run.stderr == "", "one sheet: {} {}".format(run.returncode, run.stderr))
    book = openpyxl.load_workbook(output, read_only=True)
    check(book.sheetnames == ["Sheet1", "Sheet1 (2)"], book.sheetnames)
    first, second = numbers(book["Sheet1"]), numbers(book["Sheet1 (2)"])
    book.close()
    # The header row starts the continuing sheet again.
    check(first[0] == "n" and second[0] == "n", (first[0], second[0]))
    check(len(first) == LIMIT and first[1:] + second[1:] == list(range(1, total)),
          (len(first), len(second), first[-1], second[1:3]))

    output = os.path.join(folder, "continued-separate.xlsx")
    run = subprocess.run([program, "--separate-sheets", "--continue-sheets", "-o", output, big],
                         capture_output=True, text=True)
    check(run.returncode == 0 and run.stderr == "", "separate: {} {}".format(run.returncode, run.stderr))
    book = openpyxl.load_workbook(output, read_only=True)
    check(book.sheetnames[-2:] == ["big.csv", "big.csv (2)"], book.sheetnames)
    rows = numbers(book["big.csv"]) + numbers(book["big.csv (2)"])
    book.close()
    check(rows == ["n"] + list(range(1, total)), (len(rows), rows[:2], rows[-2:]))


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        check_aligned(program, folder)
        check_continued(program, folder)
    print("OK")


if __name__ == "__main__":
    main()
