#!/usr/bin/python3
"""Files shaped like the data sets users import (comment preambles, wide tab tables, zip codes, numpy floats,
code points, date-times), run through quillbrook-import and read back by openpyxl and by LibreOffice; then
the batch command's answers in the cases where a table or a good file could be lost, as exact lines."""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

USAGE_HINT = "Try 'quillbrook-import --help' for more information.\n"


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def run(program, *arguments):
    return subprocess.run([program] + list(arguments), capture_output=True)


def values(sheet):
    return [[cell.value for cell in row] for row in sheet.iter_rows()]


def fixtures(folder):
    """name: (bytes, the rows a user expects, as openpyxl gives them)."""
    preamble = ("# Zone table: country codes, coordinates and zones, one a line.\n"
                "# Lines starting with '#' are comments, like this one, with commas.\n"
                "code\tcoordinates\tzone\n"
                "AD\t+4230+00131\tEurope/Andorra\n"
                "AE,OM\t+2518+05518\tAsia/Dubai\n")
    wide_header = ["id", "name, full"] + ["v%d" % k for k in range(222)]
    wide_rows = [[str(row)] + ["x"] + [str(row * k) for k in range(222)] for row in range(1, 4)]
    wide = "\n".join("\t".join(line) for line in [wide_header] + wide_rows) + "\n"
    zips = "zip,county,population\n02124,25025,51000\n38793,28081,1200\n10001,36061,21000\n"
    floats = ("sepal,rate,tiny,padded\n"
              "10.970438003540039,.097,3.22E-07,  5.5 \n"
              "0.30000000000000004,-.5,1e-05,12\n")
    codes = "code point,name\n00A0,NO-BREAK SPACE\n1F600,GRINNING FACE\n10000,LINEAR B SYLLABLE B008 A\n"
    prefixes = "prefix|vendor\n5885E9|Acme\n1E00|Beta\n123456|Gamma\n"
    times = "when;stamp;old\n2024-03-01 12:30:00;2024-03-01T12:30;1899-12-31\n"
    return {
        "zones.tab": (preamble, [["# Zone table: country codes, coordinates and zones, one a line."],
                                 ["# Lines starting with '#' are comments, like this one, with commas."],
                                 ["code", "coordinates", "zone"], ["AD", "+4230+00131", "Europe/Andorra"],
                                 ["AE,OM", "+2518+05518", "Asia/Dubai"]]),
        "wide.tsv": (wide, [wide_header] + [[int(row[0]), "x"] + [int(v) for v in row[2:]] for row in wide_rows]),
        "zips.csv": (zips, [["zip", "county", "population"], ["02124", 25025, 51000], ["38793", 28081, 1200],
                            ["10001", 36061, 21000]]),
        "floats.csv": (floats, [["sepal", "rate", "tiny", "padded"],
                                [10.970438003540039, 0.097, 3.22e-07, 5.5],
                                [0.30000000000000004, -0.5, 1e-05, 12]]),
        "codes.csv": (codes, [["code point", "name"], ["00A0", "NO-BREAK SPACE"], ["1F600", "GRINNING FACE"],
                              ["10000", "LINEAR B SYLLABLE B008 A"]]),
        "prefixes.txt": (prefixes, [["prefix", "vendor"], ["5885E9", "Acme"], ["1E00", "Beta"],
                                    ["123456", "Gamma"]]),
        "times.csv": (times, [["when", "stamp", "old"], ["2024-03-01 12:30:00", "2024-03-01 12:30", "1899-12-31"]]),
    }


def shown(cell):
    """A read cell's value, a date-time as its number format shows it."""
    if hasattr(cell.value, "strftime"):
        return cell.value.strftime("%Y-%m-%d %H:%M:%S" if ":ss" in cell.number_format else "%Y-%m-%d %H:%M")
    return cell.value


def check_tables(program, folder):
    """Every fixture on its own sheet: split at its own delimiter, each column of one kind."""
    cases = fixtures(folder)
    paths = [write(folder, name, data) for name, (data, _) in cases.items()]
    output = os.path.join(folder, "tables.xlsx")
    result = run(program, "--separate-sheets", "-o", output, *paths)
    check(result.returncode == 0 and result.stderr == b"", result.stderr)
    book = openpyxl.load_workbook(output)
    check(book.sheetnames == list(cases), book.sheetnames)
    for name, (_, rows) in cases.items():
        got = [trimmed([shown(cell) for cell in row], None) for row in book[name].iter_rows()]
        check(got == rows, "{}: {}".format(name, got[:3]))
    floats = book["floats.csv"]
    check(floats["B2"].number_format == "0.000" and floats["A2"].data_type == "n", floats["B2"].number_format)
    check(book["times.csv"]["A2"].number_format == "yyyy-mm-dd hh:mm:ss", book["times.csv"]["A2"].number_format)
    # Codes that look like numbers are marked, so a spreadsheet shows no "number stored as text" warning.
    with zipfile.ZipFile(output) as archive:
        zips_sheet = archive.read("xl/worksheets/sheet3.xml").decode()
        prefixes_sheet = archive.read("xl/worksheets/sheet6.xml").decode()
    check('<ignoredError sqref="A2:A4" numberStoredAsText="1"/>' in zips_sheet, zips_sheet[-300:])
    check('<ignoredError sqref="A2:A4" numberStoredAsText="1"/>' in prefixes_sheet, prefixes_sheet[-300:])
    return output, cases


def check_libreoffice(workbook, cases, folder):
    """LibreOffice reads the workbook as openpyxl does: every sheet, text as text, numbers with their decimals."""
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    check(soffice is not None, "LibreOffice (soffice) is not installed: scripts/setup-deps installs it")
    profile = os.path.join(folder, "lo-profile")
    converted = os.path.join(folder, "lo")
    os.makedirs(converted)
    # Each sheet as its own CSV file, showing the values as formatted.
    result = subprocess.run([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                             "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                             "--outdir", converted, workbook], capture_output=True, timeout=240)
    check(result.returncode == 0, result.stderr)
    base = os.path.splitext(os.path.basename(workbook))[0]
    for index, name in enumerate(cases):
        path = os.path.join(converted, "{}-{}.csv".format(base, name))
        check(os.path.exists(path), "LibreOffice wrote no {} ({})".format(path, os.listdir(converted)))
        with open(path, encoding="utf-8", newline="") as text:
            rows = [trimmed(row) for row in csv.reader(text)]
        expected = [[shown_by_spreadsheet(value) for value in row] for row in cases[name][1]]
        check(rows == expected, "LibreOffice, {}: {} != {}".format(name, rows[:3], expected[:3]))


def trimmed(row, empty=""):
    """A row without the empty cells a reader pads it with to the widest row."""
    while row and row[-1] == empty:
        row = row[:-1]
    return row


def shown_by_spreadsheet(value):
    """How a spreadsheet shows what openpyxl reads: the decimals written, a general exponent."""
    if isinstance(value, float):
        return {10.970438003540039: "10.9704380035400", 0.30000000000000004: "0.300000000000000",
                0.097: "0.097", -0.5: "-0.5", 3.22e-07: "3.22E-07", 1e-05: "1E-05", 5.5: "5.5"}[value]
    return str(value)


def check_batch_cases(program, folder):
    """Points where the batch command could lose a table or a good file, as exact lines and statuses."""
    a = write(folder, "a.csv", "id,v\r\n1,x\r\n")
    b = write(folder, "b.csv", "id,v\r\n2,y\r\n")
    empty = write(folder, "empty.csv", "")
    ragged = write(folder, "ragged.csv", "a,b,c,d,e\n1\n")

    # One table when asked: no empty row between files, none for an empty file.
    result = run(program, "--one-sheet", "--header-once", "-o", "-", a, empty, b)
    check(result.returncode == 0 and result.stdout == b"id,v\r\n1,x\r\n2,y\r\n", result.stdout)
    result = run(program, "--one-sheet", "--source-column", "-o", "-", a, empty, b)
    check(result.stdout == "Source,id,v\r\n{0},1,x\r\nSource,id,v\r\n{1},2,y\r\n".format(a, b).encode(),
          result.stdout)
    # The plain one-sheet mode keeps its rule, and its .csv file its bytes: each file then one empty row.
    plain = os.path.join(folder, "plain.csv")
    result = run(program, "--one-sheet", "-o", plain, a, empty, ragged)
    check(result.returncode == 0, result.stderr)
    with open(plain, "rb") as text:
        saved = text.read()
    check(saved == b"\xef\xbb\xbfid,v,,,\r\n1,x,,,\r\n,,,,\r\n,,,,\r\na,b,c,d,e\r\n1,,,,\r\n", saved)
    # -o - writes each row's own fields.
    result = run(program, "--one-sheet", "-o", "-", ragged, a)
    check(result.stdout == b"a,b,c,d,e\r\n1\r\n\r\nid,v\r\n1,x\r\n", result.stdout)

    # A good output is never replaced when nothing could be imported.
    good = write(folder, "good.xlsx", b"a good workbook")
    missing = os.path.join(folder, "nowhere", "missing.csv")
    result = run(program, "--one-sheet", "-o", good, missing)
    check(result.returncode == 1, result.returncode)
    check(result.stderr.decode() == "quillbrook-import: {}: No such file or directory\n"
          "quillbrook-import: no file could be imported, so {} was not written\n".format(missing, good),
          result.stderr)
    with open(good, "rb") as kept:
        check(kept.read() == b"a good workbook", "the good workbook was replaced")
    result = run(program, "--separate-sheets", "-o", good, missing)
    check(result.returncode == 1 and result.stderr.decode().endswith("so {} was not written\n".format(good)),
          result.stderr)
    result = run(program, "--one-sheet", "-o", "-", missing)
    check(result.returncode == 1 and result.stdout == b"", result.stdout)
    check(result.stderr.decode().endswith("no file could be imported, so standard output was not written\n"),
          result.stderr)

    # A separate-sheet result goes to .xlsx only.
    for output, message in ((os.path.join(folder, "x.csv"),
                             "--separate-sheets needs an .xlsx OUTPUT: " + os.path.join(folder, "x.csv")),
                            ("-", "-o - needs --one-sheet")):
        result = run(program, "--separate-sheets", "-o", output, a)
        check(result.returncode == 2 and result.stderr.decode() == "quillbrook-import: {}\n{}".format(
            message, USAGE_HINT), result.stderr)

    # Names that differ only in letter case get the next suffix; the starting Sheet1 is left out.
    os.makedirs(os.path.join(folder, "upper"))
    stocks = write(folder, "stocks.csv", "s\n1\n")
    upper = write(folder, "upper/Stocks.csv", "s\n2\n")
    output = os.path.join(folder, "stocks.xlsx")
    result = run(program, "--separate-sheets", "-o", output, stocks, upper)
    check(result.returncode == 0 and result.stderr == b"", result.stderr)
    check(openpyxl.load_workbook(output).sheetnames == ["stocks.csv", "Stocks.csv1"],
          openpyxl.load_workbook(output).sheetnames)

    # --delimiter names the delimiter of every file.
    result = run(program, "--one-sheet", "--delimiter", "|", "-o", "-", write(folder, "pipes.csv", "a,b|c\n"))
    check(result.stdout == b"\"a,b\",c\r\n", result.stdout)
    result = run(program, "--one-sheet", "--delimiter", "ab", "-o", "-", a)
    check(result.returncode == 2 and result.stderr.decode() == "quillbrook-import: --delimiter takes one "
          "character, tab or auto: ab\n" + USAGE_HINT, result.stderr)


def check_row_limit(program, folder):
    """A file over the row limit: one line naming it and what was left out; nothing of a later one."""
    big = write(folder, "big.csv", "1\n" * 1048578)
    later = write(folder, "later.csv", "2\n3\n")
    output = os.path.join(folder, "big.xlsx")
    result = run(program, "--one-sheet", "-o", output, big, later)
    limits = "at most 1,048,576 rows, 16,384 columns and 32,767 characters a cell"
    expected = ("quillbrook-import: {0}: 'big.csv' does not fit in one worksheet ({1}), so only what fits was "
                "loaded. Left out: rows 1,048,577 to 1,048,578 (2 rows).\n"
                "quillbrook-import: {2}: 'later.csv' does not fit in one worksheet ({1}), so nothing of "
                "'later.csv' was loaded. Left out: rows 1 to 2 (2 rows).\n").format(big, limits, later)
    check(result.returncode == 1 and result.stderr.decode() == expected, result.stderr)
    for source in ([], ["--source-column"]):
        result = run(program, "--separate-sheets", *source, "-o", output, big)
        check(result.returncode == 1 and len(result.stderr.splitlines()) == 1, result.stderr)
        check(b"so only what fits was loaded. Left out: rows 1,048,577 to 1,048,578 (2 rows)." in result.stderr,
              result.stderr)
        sheet = openpyxl.load_workbook(output, read_only=True)["big.csv"]
        check(sheet.max_row == 1048576, "{}: {} rows kept".format(source, sheet.max_row))


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        workbook, cases = check_tables(program, folder)
        check_libreoffice(workbook, cases, folder)
        check_batch_cases(program, folder)
        check_row_limit(program, folder)
    print("real tables read back by openpyxl and LibreOffice; the batch command's cases hold")


if __name__ == "__main__":
    main()
