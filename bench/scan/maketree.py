#!/usr/bin/env python3
"""Builds the benchmark tree: maketree.py ROOT [FOLDERS [FILES]], always the same tree for the same counts.

Each new folder hangs below a folder chosen at random among those made so far, so depths vary as in a real
tree. Files are spread at random; about half are .csv (some in capitals), some hidden, the rest other kinds.
"""
import os
import random
import sys


def build(root, folders_wanted=5000, files_wanted=100000):
    rng = random.Random(20210831)
    os.makedirs(root)
    folders = [root]
    for index in range(folders_wanted):
        parent = rng.choice(folders)
        folder = os.path.join(parent, "d%04d" % index)
        os.mkdir(folder)
        folders.append(folder)
    kinds = [".csv"] * 8 + [".CSV", ".txt", ".dat", ".csv.bak", ".xlsx", ""]
    for index in range(files_wanted):
        folder = rng.choice(folders[1:])
        prefix = "." if rng.random() < 0.02 else ""
        name = "%sf%06d%s" % (prefix, index, rng.choice(kinds))
        with open(os.path.join(folder, name), "w") as out:
            out.write("a,b\n")


if __name__ == "__main__":
    build(sys.argv[1], *[int(count) for count in sys.argv[2:4]])
