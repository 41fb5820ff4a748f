#!/usr/bin/python3
"""Every option that quillbrook-import --help names is in the man page and is completed by the bash
completion file, and the completion works in bash."""
import re
import subprocess
import sys


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def complete(completion, words):
    script = 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quillbrook_import; ' \
             'printf "%s\\n" "${COMPREPLY[@]}"'
    run = subprocess.run(["bash", "-c", script, "complete", completion] + words, capture_output=True, text=True)
    check(run.returncode == 0, "bash: {}".format(run.stderr))
    return run.stdout.split()


def main():
    program, manual, completion = sys.argv[1:4]
    usage = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
    options = set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|-[a-z])\b", usage))
    check({"--encoding", "--header-once", "--source-column", "-o"} <= options, sorted(options))
    with open(manual) as page:
        man = page.read().replace("\\-", "-")
    completed = set(complete(completion, ["quillbrook-import", "-"]))
    for option in sorted(options):
        check(re.search(r"(?<![\w-])" + re.escape(option) + r"\b", man), "{} is not in the man page".format(option))
        check(option in completed, "{} is not completed".format(option))
    check(complete(completion, ["quillbrook-import", "--hea"]) == ["--header-once"], "--hea")
    check("windows-1251" in complete(completion, ["quillbrook-import", "--encoding", "win"]), "--encoding win")
    print("--help, the man page and the completion name the same options")


if __name__ == "__main__":
    main()
