#!/usr/bin/python3
"""quillbrook-import -o onto a path that cannot be written: a missing folder, a full disk and a read-only file
system (small tmpfs mounts where the machine allows them). Each is one error line naming the output, exit
status 1, an existing file at the path unchanged and no temporary file left beside it."""
import os
import subprocess
import sys
import tempfile


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def mount_tmpfs(folder, size, read_only=False):
    options = "size=%d%s" % (size, ",ro" if read_only else "")
    return subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder],
                          capture_output=True).returncode == 0


def run(program, output, inputs, expected_text, exact=False):
    result = subprocess.run([program, "--one-sheet", "-o", output] + inputs, capture_output=True, text=True)
    check(result.returncode == 1, "%s: exit status %s, %s" % (output, result.returncode, result.stderr))
    lines = result.stderr.splitlines()
    check(len(lines) == 1 and output in lines[0] and expected_text in lines[0], "%s: %r" % (output, result.stderr))
    if exact:
        check(result.stderr == "quillbrook-import: %s: %s\n" % (output, expected_text), repr(result.stderr))


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "data.csv")
        with open(data, "w") as out:
            out.write("".join("%d,row %d of the data\n" % (n, n * 7919 % 100003) for n in range(50000)))

        run(program, os.path.join(folder, "missing", "out.xlsx"), [data], "No such file or directory", exact=True)
        check(not os.path.exists(os.path.join(folder, "missing")), "a folder was made")

        for name, read_only, text in (("full", False, "No space left on device"),
                                      ("read-only", True, "Read-only file system")):
            disk = os.path.join(folder, name)
            os.mkdir(disk)
            if not mount_tmpfs(disk, 256 * 1024):
                print("skipped %s: this machine does not let the test mount a file system" % name)
                continue
            try:
                output = os.path.join(disk, "kept.xlsx")
                with open(output, "wb") as out:
                    out.write(b"old contents")
                if read_only:
                    check(subprocess.run(["mount", "-o", "remount,ro", disk]).returncode == 0, "remount")
                else:
                    filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
                    try:
                        for size in (4096, 1):
                            while os.write(filler, b"f" * size) == size:
                                pass
                    except OSError:
                        pass
                    os.close(filler)
                before = sorted(os.listdir(disk))
                run(program, output, [data], text)
                with open(output, "rb") as kept:
                    check(kept.read() == b"old contents", "%s: the old file changed" % name)
                check(sorted(os.listdir(disk)) == before, "%s: left %r" % (name, os.listdir(disk)))
            finally:
                subprocess.run(["umount", "-l", disk])
    print("unwritable outputs are reported and old files kept")


if __name__ == "__main__":
    main()
