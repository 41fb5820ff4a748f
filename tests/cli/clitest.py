"""What the batch command's end-to-end tests share: writing fixtures, reading cells back, failing with a message."""
import os
import sys


def write(folder, name, data):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
    return path


def values(sheet):
    return [[cell.value for cell in row] for row in sheet.iter_rows()]


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)
