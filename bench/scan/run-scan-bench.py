#!/usr/bin/env python3
"""Compares walking a tree of 100,000 files in 5,000 folders and listing its csv files with our code against
`find DIR -name '*.csv'` on the same tree. Target: no more than 3 times find's time.

    bench/scan/run-scan-bench.py BUILD_DIR [WORK_DIR]

BUILD_DIR holds bin/scan_bench (cmake --build BUILD_DIR --target scan_bench). The tree is built once in WORK_DIR
(default: a new temporary folder, removed at the end) from a fixed seed. Each side runs as a whole process,
start-up included, on a warm cache; the best of several runs counts. Both elapsed and processor time (user +
system) are shown; the verdict uses processor time, which other work on a shared machine does not inflate.
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

import maketree

RUNS = 7
LIMIT = 3.0


def best_of(command):
    best_wall = best_cpu = float("inf")
    output = b""
    for _ in range(RUNS):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        output = subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best_wall = min(best_wall, wall)
        best_cpu = min(best_cpu, cpu)
    return best_wall, best_cpu, output


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = os.path.join(sys.argv[1], "bin", "scan_bench")
    if not os.access(bench, os.X_OK):
        sys.exit("missing %s: build the scan_bench target first" % bench)
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp()
    try:
        tree = os.path.join(work, "tree")
        if not os.path.isdir(tree):
            maketree.build(tree, folders_wanted=5000, files_wanted=100000)

        find_wall, find_cpu, found = best_of(["find", tree, "-name", "*.csv"])
        ours_wall, ours_cpu, ours = best_of([bench, "--repeat", "1", tree, "*.csv"])
        cmd_wall, cmd_cpu, cmd = best_of([bench, "--command", "--repeat", "1", tree, "*.csv"])

        rows = [
            ("find -name '*.csv'", found.count(b"\n"), find_wall, find_cpu),
            ("walk + ListFolderFiles", int(ours.split()[0]), ours_wall, ours_cpu),
            ("whole add-folder command", int(cmd.split()[0]), cmd_wall, cmd_cpu),
        ]
        print("%-26s %8s %10s %10s %8s" % ("", "files", "elapsed s", "cpu s", "x find"))
        for name, files, wall, cpu in rows:
            print("%-26s %8d %10.3f %10.3f %8.2f" % (name, files, wall, cpu, cpu / find_cpu))
        print("(our listing ignores letter case, so it also finds *.CSV, which find -name leaves out)")
        if ours_cpu > LIMIT * find_cpu:
            print("FAIL: walk + listing takes more than %.0f x find" % LIMIT)
            return 1
        print("OK: walk + listing within %.0f x find" % LIMIT)
        return 0
    finally:
        if len(sys.argv) <= 2:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
