"""Prints every sheet and non-empty cell of an .xlsx file as JSON, read by openpyxl (an independent reader).

openpyxl leaves the format's character escapes (_xHHHH_) in the strings it reads, so they are undone here as a
spreadsheet undoes them. The JSON is ASCII, so that a lone surrogate survives the trip.
"""
import datetime
import json
import re
import sys

import openpyxl

ESCAPE = re.compile("_x([0-9A-Fa-f]{4})_")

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
                value = value.strftime("%Y-%m-%d")
            elif isinstance(value, (int, float)):
                value = float(value)
            elif isinstance(value, str):
                value = ESCAPE.sub(lambda match: chr(int(match.group(1), 16)), value)
            cells.append([cell.row - 1, cell.column - 1, cell.data_type, value, cell.number_format])
    sheets.append({"name": worksheet.title, "cells": cells})
json.dump(sheets, sys.stdout)
