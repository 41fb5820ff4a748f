#!/usr/bin/python3
"""Runs quillbrook-import on a small fixture in both modes and reads the workbooks back with openpyxl."""
import os
import subprocess
import sys
import tempfile

import openpyxl

from clitest import write, values, check


def check_new_options(program, folder):
    """--encoding, --header-once, --source-column and -o - on a small fixture."""
    jan = write(folder, "new/jan.csv", "id,город\r\n1,Москва\r\n".encode("cp1251"))
    feb = write(folder, "new/feb.csv", b"id;\xe5\x9f\x8e\xe5\xb8\x82\n2;Kyiv\n")
    mar = write(folder, "new/mar.csv", "id,город\r\n3,Львів\r\n".encode("cp1251"))

    output = os.path.join(folder, "new.xlsx")
    run = subprocess.run([program, "--one-sheet", "--encoding", "windows-1251", "--header-once",
                          "--source-column", "-o", output, jan, mar], capture_output=True, text=True)
    check(run.returncode == 0 and run.stderr == "", "options run: {} {}".format(run.returncode, run.stderr))
    rows = [row for row in values(openpyxl.load_workbook(output).active) if any(row)]
    check(rows == [["Source", "id", "город"], [jan, 1, "Москва"], [mar, 3, "Львів"]], rows)

    # Valid UTF-8 is never taken for the fallback encoding; a separate sheet gets its source column too.
    output = os.path.join(folder, "new-separate.xlsx")
    run = subprocess.run([program, "--separate-sheets", "--encoding", "windows-1251", "--source-column",
                          "-o", output, jan, feb], capture_output=True, text=True)
    check(run.returncode == 0, "separate options run: {}".format(run.stderr))
    book = openpyxl.load_workbook(output)
    check(values(book["jan.csv"]) == [["Source", "id", "город"], [jan, 1, "Москва"]], values(book["jan.csv"]))
    check(values(book["feb.csv"]) == [["Source", "id", "城市"], [feb, 2, "Kyiv"]], values(book["feb.csv"]))

    # Without --encoding the same bytes are Windows-1252.
    run = subprocess.run([program, "--one-sheet", "-o", "-", jan], capture_output=True)
    check(run.returncode == 0, "standard output run: {}".format(run.stderr))
    check(run.stdout == "id,ãîðîä\r\n1,Ìîñêâà\r\n".encode("utf-8"), run.stdout)

    # -o - in a pipe: the one sheet as CSV, without a byte-order mark.
    run = subprocess.run("{} --one-sheet --header-once -o - {} {} | cat".format(program, jan, mar), shell=True,
                         capture_output=True)
    check(run.returncode == 0, "pipe: {}".format(run.stderr))
    check(run.stdout.startswith(b"id,") and b"\xef\xbb\xbf" not in run.stdout, run.stdout)

    for arguments, message in (
            (["--one-sheet", "--encoding", "klingon-8", "-o", output, jan], "unknown encoding 'klingon-8'"),
            (["--separate-sheets", "--header-once", "-o", output, jan], "--header-once needs --one-sheet"),
            (["--separate-sheets", "-o", "-", jan], "-o - needs --one-sheet")):
        run = subprocess.run([program] + arguments, capture_output=True, text=True)
        check(run.returncode == 2, "{}: {}".format(arguments, run.returncode))
        check(run.stderr == "quillbrook-import: {}\nTry 'quillbrook-import --help' for more information.\n"
              .format(message), run.stderr)


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        write(folder, "data/a.csv", b"id,name,when\r\n1,Zo\xc3\xab,2024-03-01\r\n")
        write(folder, "data/sub/a.csv", "id,name\n2,Ærø".encode("cp1252"))
        write(folder, "data/b.txt", b"ignored\r\n")
        write(folder, "data/~lock.csv", b"ignored\r\n")
        single = write(folder, "single.csv", "code,note\r\n007,=1+1\r\n".encode("utf-16"))
        data = os.path.join(folder, "data")

        separate = os.path.join(folder, "separate.xlsx")
        run = subprocess.run([program, "--separate-sheets", "-o", separate, data, single],
                             capture_output=True, text=True)
        check(run.returncode == 0, "separate run: {} {}".format(run.returncode, run.stderr))
        book = openpyxl.load_workbook(separate)
        check(book.sheetnames == ["a.csv", "a.csv1", "single.csv"], book.sheetnames)
        check(values(book["a.csv"]) == [["id", "name", "when"], [1, "Zoë", values(book["a.csv"])[1][2]]],
              values(book["a.csv"]))
        check(str(values(book["a.csv"])[1][2]).startswith("2024-03-01"), values(book["a.csv"]))
        check(values(book["a.csv1"]) == [["id", "name"], [2, "Ærø"]], values(book["a.csv1"]))
        check(values(book["single.csv"]) == [["code", "note"], ["007", "=1+1"]], values(book["single.csv"]))
        check(book["single.csv"]["B2"].data_type == "s", "a formula in a file stays text")

        one = os.path.join(folder, "one.xlsx")
        missing = os.path.join(folder, "missing.csv")
        run = subprocess.run([program, "--one-sheet", "-o", one, single, missing, data],
                             capture_output=True, text=True)
        check(run.returncode == 1, "one-sheet run with a missing file: {}".format(run.returncode))
        lines = run.stderr.splitlines()
        check(len(lines) == 1 and missing in lines[0], run.stderr)
        book = openpyxl.load_workbook(one)
        rows = values(book.active)
        check(len(book.sheetnames) == 1, book.sheetnames)
        # One sheet, one kind per column: the code 007 makes the ids below it codes too.
        check([row[:2] for row in rows] == [["code", "note"], ["007", "=1+1"], [None, None],
                                            ["id", "name"], ["1", "Zoë"], [None, None],
                                            ["id", "name"], ["2", "Ærø"]], rows)

        run = subprocess.run([program, "--one-sheet", "a.csv"], capture_output=True, text=True)
        check(run.returncode == 2, "usage error: {}".format(run.returncode))

        check_new_options(program, folder)
    print("quillbrook-import read back in both modes")


if __name__ == "__main__":
    main()
