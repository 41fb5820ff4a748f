"""Prints every sheet and non-empty cell of an .xlsx file as JSON, read by openpyxl (an independent reader)."""
import datetime
import json
import sys

import openpyxl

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
            cells.append([cell.row - 1, cell.column - 1, cell.data_type, value, cell.number_format])
    sheets.append({"name": worksheet.title, "cells": cells})
# Escaped, so that no reader of the output can take a U+FEFF that opens a text for a byte-order mark.
json.dump(sheets, sys.stdout, ensure_ascii=True)
