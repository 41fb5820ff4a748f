"""Prints an .xlsx file as JSON, read by openpyxl (an independent reader): the active sheet's index and, per
sheet, its name, its non-empty cells (row, column, type, value, number format) and its column widths.

Before that, every part must be intact (its CRC) and well-formed XML, whatever openpyxl would forgive.
openpyxl leaves the format's character escapes (_xHHHH_) in the strings it reads, so they are undone here as a
spreadsheet undoes them. The JSON is ASCII, so that a lone surrogate survives the trip.
"""
import datetime
import json
import re
import sys
import xml.etree.ElementTree
import zipfile

import openpyxl

ESCAPE = re.compile("_x([0-9A-Fa-f]{4})_")

with zipfile.ZipFile(sys.argv[1]) as archive:
    broken = archive.testzip()
    if broken is not None:
        sys.exit(f"{broken}: CRC or size does not match")
    for name in archive.namelist():
        try:
            xml.etree.ElementTree.fromstring(archive.read(name))
        except xml.etree.ElementTree.ParseError as error:
            sys.exit(f"{name}: not well-formed XML: {error}")

workbook = openpyxl.load_workbook(sys.argv[1])
sheets = []
for worksheet in workbook.worksheets:
    cells = []
    for row in worksheet.iter_rows():
        for cell in row:
            value = cell.value
            if value is None:
                continue
            if isinstance(value, datetime.datetime):
                value = value.strftime("%Y-%m-%d %H:%M:%S" if value.time() != datetime.time() else "%Y-%m-%d")
            elif isinstance(value, (int, float)):
                value = float(value)
            elif isinstance(value, str):
                value = ESCAPE.sub(lambda match: chr(int(match.group(1), 16)), value)
            cells.append([cell.row - 1, cell.column - 1, cell.data_type, value, cell.number_format])
    widths = {letter: dimension.width for letter, dimension in worksheet.column_dimensions.items()
              if dimension.customWidth}
    sheets.append({"name": worksheet.title, "cells": cells, "widths": widths})
json.dump({"active": workbook.index(workbook.active), "sheets": sheets}, sys.stdout)
