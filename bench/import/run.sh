#!/bin/sh
# Times quillbrook-import against the fastest peer that writes a compressed .xlsx (Python's csv module with
# XlsxWriter in constant-memory mode), ssconvert (gnumeric) and pandas with xlsxwriter on our own corpora, in both
# modes, each writing an .xlsx file. Prints wall time and peak memory (/usr/bin/time -v) per tool, then the
# stage breakdown of quillbrook's own engine (folder collection, import run, save).
#
# Usage: bench/import/run.sh BUILD_DIR [WORK_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-${TMPDIR:-/tmp}/quillbrook-bench}
program="$build/bin/quillbrook-import"
stages="$build/bin/import_bench"

# The other tools are for this comparison only, so they are installed here and not by scripts/setup-deps.
need=""
command -v ssconvert >/dev/null 2>&1 || need="$need gnumeric"
/usr/bin/python3 -c "import pandas" 2>/dev/null || need="$need python3-pandas"
/usr/bin/python3 -c "import xlsxwriter" 2>/dev/null || need="$need python3-xlsxwriter"
if [ -n "$need" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "run as root, or install:$need" >&2
        exit 2
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $need >/dev/null
fi

mkdir -p "$work"
[ -d "$work/corpus/large" ] || /usr/bin/python3 "$here/gencorpus.py" "$work/corpus"

# measure LABEL COMMAND...: one line with wall seconds and peak resident kilobytes.
measure() {
    label=$1
    shift
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
        echo "$label failed:" >&2
        cat "$work/stderr.txt" >&2
    }
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
        awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }')
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    printf '%-28s %9.2f s %9.1f MB\n' "$label" "$wall" "$(echo "$rss / 1024" | bc -l)"
}

for corpus in small large; do
    folder="$work/corpus/$corpus"
    size=$(du -sb "$folder" | cut -f1)
    files=$(ls "$folder"/*.csv)
    printf '\n== %s: %s files, %.1f MB input ==\n' "$corpus" "$(echo "$files" | wc -l)" \
        "$(echo "$size / 1048576" | bc -l)"
    for mode in one separate; do
        out="$work/out-$corpus-$mode"
        if [ "$mode" = one ]; then
            measure "quillbrook-import one" "$program" --one-sheet -o "$out-qb.xlsx" "$folder"
            # ssconvert has no joining of its own: the join is part of the work it is timed for.
            measure "ssconvert one" sh -c "cat $folder/*.csv > $work/joined.csv && \
                ssconvert $work/joined.csv $out-ss.xlsx"
        else
            measure "quillbrook-import separate" "$program" --separate-sheets -o "$out-qb.xlsx" "$folder"
            # shellcheck disable=SC2086
            measure "ssconvert separate" ssconvert --merge-to="$out-ss.xlsx" $files
        fi
        # shellcheck disable=SC2086
        measure "csv+xlsxwriter $mode" /usr/bin/python3 "$here/xlsxwriterpeer.py" "$mode" "$out-xw.xlsx" $files
        # shellcheck disable=SC2086
        measure "pandas+xlsxwriter $mode" /usr/bin/python3 "$here/pandasimport.py" "$mode" "$out-pd.xlsx" $files
    done
    if [ -x "$stages" ]; then
        echo "-- where quillbrook's time goes --"
        "$stages" one "$folder" "$work/stages.xlsx"
        "$stages" separate "$folder" "$work/stages.xlsx"
    fi
done
