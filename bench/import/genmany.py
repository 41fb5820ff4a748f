#!/usr/bin/python3
"""Writes COUNT one-row CSV files (default 10,000) into DIR for the sheet-naming benchmark.

Usage: genmany.py DIR [COUNT]
"""
import os
import sys


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    os.makedirs(folder, exist_ok=True)
    for number in range(count):
        with open(os.path.join(folder, "f%05d.csv" % number), "w", encoding="utf-8") as out:
            out.write("id,name,amount\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
