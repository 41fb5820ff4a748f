#!/usr/bin/env python3
"""Compares walking a tree of 100,000 files in 5,000 folders and listing its csv files with our code against
`find DIR -name '*.csv'` on the same tree. Target: no more than 3 times find's time.

    bench/scan/run-scan-bench.py BUILD_DIR [WORK_DIR]

BUILD_DIR holds bin/scan_bench (cmake --build BUILD_DIR --target scan_bench). The tree is built once in WORK_DIR
(default: a new temporary folder, removed at the end) from a fixed seed. Everything runs on a warm cache and
the best of several runs counts. find is timed as a whole process; our side is timed inside scan_bench around
the walk and the listings (its process start, mostly loading Qt, is shown apart). Both elapsed and processor
time (user + system) are shown; the verdict uses processor time, which other work on a shared machine inflates
far less than elapsed time.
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


def best_inside(command):
    """Runs scan_bench RUNS times; returns files, best elapsed and best processor time it measured itself, and
    the best processor time of its whole process."""
    best_wall = best_cpu = best_process = float("inf")
    files = 0
    for _ in range(RUNS):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        fields = subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout.split()
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        files = int(fields[0])
        best_wall = min(best_wall, float(fields[1]))
        best_cpu = min(best_cpu, float(fields[2]))
        best_process = min(best_process, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime))
    return files, best_wall, best_cpu, best_process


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
        ours = best_inside([bench, "--repeat", "1", tree, "*.csv"])
        command = best_inside([bench, "--command", "--repeat", "1", tree, "*.csv"])

        print("%-26s %8s %10s %10s %8s %12s" % ("", "files", "elapsed s", "cpu s", "x find", "process cpu"))
        print("%-26s %8d %10.3f %10.3f %8.2f" % ("find -name '*.csv'", found.count(b"\n"), find_wall, find_cpu, 1))
        for name, (files, wall, cpu, process) in (("walk + ListFolderFiles", ours),
                                                   ("whole add-folder command", command)):
            print("%-26s %8d %10.3f %10.3f %8.2f %12.3f" % (name, files, wall, cpu, cpu / find_cpu, process))
        print("(our listing ignores letter case, so it also finds *.CSV, which find -name leaves out)")
        if ours[2] > LIMIT * find_cpu:
            print("FAIL: walk + listing takes more than %.0f x find" % LIMIT)
            return 1
        print("OK: walk + listing within %.0f x find" % LIMIT)
        return 0
    finally:
        if len(sys.argv) <= 2:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
