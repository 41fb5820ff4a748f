#!/usr/bin/python3
"""Writes the same inputs as .xlsx and as .ods in both modes, lets LibreOffice (headless) read each .ods and
write it again as .xlsx, and compares every cell, number format and sheet name through openpyxl."""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(data)
    return path


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def cells(path):
    """Every sheet's name and its cells with their values and, for numbers and dates, their formats."""
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows():
            # LibreOffice escapes the hyphens of a date format ("yyyy\\-mm\\-dd"), which means the same.
            rows.append([(cell.value, cell.number_format.lower().replace("\\", "") if isinstance(
                cell.value, (int, float, datetime.datetime)) else None) for cell in row])
        while rows and all(value is None for value, _ in rows[-1]):
            rows.pop()
        rows = [row[:max([i + 1 for i, (value, _) in enumerate(row) if value is not None] or [0])]
                for row in rows]
        sheets.append((sheet.title, rows))
    return sheets, book.active.title


def libreoffice_reads(ods, folder):
    """The .ods as LibreOffice reads it, saved again as .xlsx for openpyxl."""
    profile = "file://" + os.path.join(folder, "lo-profile")
    outdir = os.path.join(folder, "lo")
    run = subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "xlsx",
                          "--outdir", outdir, ods], capture_output=True, text=True, timeout=240)
    converted = os.path.join(outdir, os.path.splitext(os.path.basename(ods))[0] + ".xlsx")
    check(run.returncode == 0 and os.path.exists(converted), "LibreOffice: {} {}".format(run.stdout, run.stderr))
    return converted


def check_table(program, folder, inputs):
    """One table (a header row once): its first row frozen and filter buttons over it, in both formats."""
    outputs = {suffix: os.path.join(folder, "table." + suffix) for suffix in ("xlsx", "ods")}
    for output in outputs.values():
        run = subprocess.run([program, "--one-sheet", "--header-once", "-o", output, inputs[0], inputs[0]],
                             capture_output=True, text=True)
        check(run.returncode == 0, "table: {}".format(run.stderr))
    sheet = openpyxl.load_workbook(outputs["xlsx"]).active
    check(sheet.freeze_panes == "A2", "the .xlsx header row is frozen: {}".format(sheet.freeze_panes))
    check(sheet.auto_filter.ref == sheet.dimensions, "the .xlsx filter: {}".format(sheet.auto_filter.ref))
    read = openpyxl.load_workbook(libreoffice_reads(outputs["ods"], folder)).active
    check(read.auto_filter.ref == sheet.dimensions, "LibreOffice reads the filter: {}".format(read.auto_filter.ref))
    with zipfile.ZipFile(outputs["ods"]) as ods:
        settings = ods.read("settings.xml").decode()
    check('<config:config-item-map-entry config:name="Sheet1"><config:config-item config:name="VerticalSplitMode" '
          'config:type="short">2</config:config-item><config:config-item config:name="VerticalSplitPosition" '
          'config:type="int">1</config:config-item>' in settings, "the .ods header row is frozen: " + settings)


def main():
    program = sys.argv[1]
    if shutil.which("soffice") is None:
        print("FAILED: LibreOffice (soffice) is not installed; scripts/setup-deps installs it")
        sys.exit(1)
    with tempfile.TemporaryDirectory() as folder:
        inputs = [
            write(folder, "kinds.csv", "code,amount,when,note\r\n007,12.50,2024-03-01,Zoë & <co>\r\n"
                  "5885E9,-.5,1899-12-31,\"two  spaces, a tab\there\"\r\n"
                  "0042,3.22E-07,2024-02-29,\"line one\nline two\"\r\n"
                  "12345678901234567,1000,2000-01-01,  leading and trailing  \r\n".encode("utf-8")),
            write(folder, "other.csv", "id;name\n1;=1+1\n2;Ærø\n".encode("cp1252")),
        ]
        for mode in ("--one-sheet", "--separate-sheets"):
            outputs = {}
            for suffix in ("xlsx", "ods"):
                outputs[suffix] = os.path.join(folder, "out{}.{}".format(mode, suffix))
                run = subprocess.run([program, mode, "-o", outputs[suffix]] + inputs, capture_output=True,
                                     text=True)
                check(run.returncode == 0, "{} {}: {} {}".format(mode, suffix, run.returncode, run.stderr))

            with zipfile.ZipFile(outputs["ods"]) as ods:
                first = ods.infolist()[0]
                check(first.filename == "mimetype" and first.compress_type == zipfile.ZIP_STORED and
                      not first.extra, "mimetype first and stored: {}".format(first))
                check(ods.read("mimetype") == b"application/vnd.oasis.opendocument.spreadsheet", "mimetype")
                check(b"a tab<text:tab/>here" in ods.read("content.xml"), "a tab in a cell")
            check(open(outputs["ods"], "rb").read(38)[30:] == b"mimetype", "mimetype at offset 30")

            # LibreOffice 7.4 drops a cell's tabs when it reads any .ods, its own included: the tab is checked
            # in the XML above.
            expected, expected_active = cells(outputs["xlsx"])
            expected = [(name, [[(value.replace("\t", "") if isinstance(value, str) else value, kind)
                                 for value, kind in row] for row in rows]) for name, rows in expected]
            got, _ = cells(libreoffice_reads(outputs["ods"], folder))
            check(got == expected, "{}: LibreOffice reads\n{}\nexpected\n{}".format(mode, got, expected))
            # Headless LibreOffice has no view to open on a sheet, so the active sheet is read from settings.xml.
            with zipfile.ZipFile(outputs["ods"]) as ods:
                active = '<config:config-item config:name="ActiveTable" config:type="string">{}<'.format(
                    expected_active)
                check(active.encode() in ods.read("settings.xml"), "active sheet " + expected_active)
        check_table(program, folder, inputs)
    print(".ods read back by LibreOffice with the same cells in both modes")


if __name__ == "__main__":
    main()
