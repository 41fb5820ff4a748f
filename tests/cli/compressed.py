#!/usr/bin/python3
"""Imports .gz files and .zip archives (good, damaged, empty, folders inside, a member name that is not UTF-8)
in both modes through quillbrook-import and reads the workbooks back with openpyxl."""
import gzip
import os
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

from clitest import write, values, check


def placeholder(name):
    return "".join(chr(byte) if byte < 0x80 else "Q" for byte in name)


def archive(folder, name, members, damaged=None):
    """A zip of (name, bytes) members in this order; a name given as bytes is stored as those very bytes.
    The member named damaged gets its compressed data spoiled, so only its checksum can tell."""
    path = os.path.join(folder, name)
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as out:
        for member, data in members:
            out.writestr(placeholder(member) if isinstance(member, bytes) else member, data)
    data = bytearray(open(path, "rb").read())
    for member, _ in members:
        if isinstance(member, bytes):
            # zipfile would store the name as UTF-8: the raw bytes go in for an ASCII name of their length.
            data = bytearray(bytes(data).replace(placeholder(member).encode(), member))
    if damaged is not None:
        info = zipfile.ZipFile(path).getinfo(damaged)
        start = info.header_offset + 30 + len(damaged.encode()) + 2
        data[start] ^= 0x5A
        data[start + 1] ^= 0x5A
    write(folder, name, bytes(data))
    return path


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        # The byte-order mark inside the compressed bytes decides the encoding.
        good = write(folder, "good.csv.gz", gzip.compress("id,name\r\n1,Zoë\r\n".encode("utf-16")))
        empty_gz = write(folder, "empty.csv.gz", gzip.compress(b""))
        truncated = write(folder, "truncated.csv.gz", gzip.compress(b"id,name\r\n9,cut\r\n" * 50)[:40])
        not_utf8 = b"caf\xe9.csv"
        bundle = archive(folder, "bundle.zip", [
            ("top.csv", b"id,name\n2,top\n"),
            ("dir/", b""),
            ("notes.txt", b"not imported\n"),
            ("dir/sub/deep.csv", b"id,name\n3,deep\n"),
            (not_utf8, b"id,name\n4,caf\xe9\n"),
        ])
        damaged = archive(folder, "damaged.zip", [
            ("first.csv", b"id,name\n" + b"5,first\n" * 20),
            ("spoilt.csv", b"id,name\n" + b"6,spoilt\n" * 20),
            ("last.csv", b"id,name\n7,last\n"),
        ], damaged="spoilt.csv")
        empty_zip = archive(folder, "empty.zip", [])
        not_zip = write(folder, "plain.zip", b"id,name\n")
        listed = [good, empty_gz, truncated, bundle, damaged, empty_zip, not_zip]
        expected_errors = [
            "quillbrook-import: {}: unexpected end of file".format(truncated),
            "quillbrook-import: {}/spoilt.csv: checksum mismatch, the member is damaged".format(damaged),
            "quillbrook-import: {}: no members match *.csv".format(empty_zip),
            "quillbrook-import: {}: not a zip archive, or a damaged one".format(not_zip),
        ]

        separate = os.path.join(folder, "separate.xlsx")
        run = subprocess.run([program, "--separate-sheets", "-o", separate] + listed, capture_output=True,
                             text=True, errors="surrogateescape")
        check(run.returncode == 1, "separate run: {} {}".format(run.returncode, run.stderr))
        check(run.stderr.splitlines() == expected_errors, run.stderr)
        book = openpyxl.load_workbook(separate)
        check(book.sheetnames == ["good.csv", "empty.csv", "top.csv", "deep.csv", "caf\ufffd.csv",
                                  "first.csv", "last.csv"], book.sheetnames)
        check(values(book["good.csv"]) == [["id", "name"], [1, "Zoë"]], values(book["good.csv"]))
        check(values(book["empty.csv"]) == [], values(book["empty.csv"]))
        check(values(book["deep.csv"]) == [["id", "name"], [3, "deep"]], values(book["deep.csv"]))
        check(values(book["caf\ufffd.csv"]) == [["id", "name"], [4, "café"]], values(book["caf\ufffd.csv"]))
        check(values(book["last.csv"]) == [["id", "name"], [7, "last"]], values(book["last.csv"]))

        one = os.path.join(folder, "one.xlsx")
        run = subprocess.run([program, "--one-sheet", "--header-once", "--source-column", "-o", one] + listed,
                             capture_output=True, text=True, errors="surrogateescape")
        check(run.returncode == 1, "one-sheet run: {} {}".format(run.returncode, run.stderr))
        check(run.stderr.splitlines() == expected_errors, run.stderr)
        rows = [row for row in values(openpyxl.load_workbook(one).active) if any(row)]
        check(rows == [["Source", "id", "name"], [good, 1, "Zoë"],
                       [bundle + "/top.csv", 2, "top"], [bundle + "/dir/sub/deep.csv", 3, "deep"],
                       [bundle + "/caf\ufffd.csv", 4, "café"]]
              + [[damaged + "/first.csv", 5, "first"]] * 20 + [[damaged + "/last.csv", 7, "last"]], rows)

        # --ext chooses the members too.
        run = subprocess.run([program, "--one-sheet", "--ext", "txt", "-o", "-", bundle], capture_output=True)
        check(run.returncode == 0 and run.stdout == b"not imported\r\n", (run.returncode, run.stdout))
    print("compressed inputs read back in both modes")


if __name__ == "__main__":
    main()
