#!/usr/bin/python3
"""Runs quillbrook-import as an unprivileged user (tests run as root, which reads every file) on a file it may
not read between two that it may, in both modes: one error line naming the file, the others saved."""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def main():
    program = sys.argv[1]
    as_user = []
    if os.geteuid() == 0:
        runuser = shutil.which("runuser")
        check(runuser is not None, "runuser is needed to drop root")
        as_user = [runuser, "-u", "nobody", "--"]
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o777)
        for name, data in (("before.csv", b"a,1"), ("locked.csv", b"secret,2"), ("after.csv", b"z,9")):
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
            os.chmod(os.path.join(folder, name), 0o644)
        locked = os.path.join(folder, "locked.csv")
        os.chmod(locked, 0)
        if as_user:
            # The build tree may lie where the unprivileged user cannot go.
            program = shutil.copy(program, os.path.join(folder, "quillbrook-import"))
            os.chmod(program, 0o755)
        temp = os.path.join(folder, "temp")
        os.mkdir(temp)
        os.chmod(temp, 0o777)
        environment = dict(os.environ, TEMP=temp)
        for mode, sheets in (("--one-sheet", None), ("--separate-sheets", ["before.csv", "after.csv"])):
            output = os.path.join(folder, "out%s.xlsx" % mode)
            run = subprocess.run(as_user + [program, mode, "-o", output] +
                                 [os.path.join(folder, name) for name in ("before.csv", "locked.csv", "after.csv")],
                                 capture_output=True, text=True, env=environment)
            check(run.returncode == 1, "%s: exit status %s, %s" % (mode, run.returncode, run.stderr))
            lines = run.stderr.splitlines()
            check(lines == ["quillbrook-import: %s: Permission denied" % locked], "%s: %r" % (mode, run.stderr))
            book = openpyxl.load_workbook(output)
            if sheets is None:
                check([[cell.value for cell in row] for row in book.active.iter_rows()] == [["a", 1], ["z", 9]],
                      "%s: rows" % mode)
            else:
                check(book.sheetnames == sheets, "%s: %r" % (mode, book.sheetnames))
            check(os.listdir(temp) == [], "%s: left %r" % (mode, os.listdir(temp)))
    print("an unreadable file is named and the others are saved")


if __name__ == "__main__":
    main()
