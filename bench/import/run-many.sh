#!/bin/sh
# Times quillbrook-import on 10,000 one-row files in separate-sheet mode (one sheet per file, so the sheet
# naming runs 10,000 times), alternating with a second build of the program when one is given, and prints
# the medians and their ratio.
#
# Usage: bench/import/run-many.sh PROGRAM [OTHER_PROGRAM] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=${1:?usage: run-many.sh PROGRAM [OTHER_PROGRAM] [RUNS]}
other=${2:-}
runs=${3:-5}
work=${TMPDIR:-/tmp}/quillbrook-many
[ -d "$work/files" ] || /usr/bin/python3 "$here/genmany.py" "$work/files" 10000

seconds() {
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

: >"$work/a.txt"
: >"$work/b.txt"
i=0
while [ "$i" -lt "$runs" ]; do
    seconds "$program" --separate-sheets -o "$work/out-a.xlsx" "$work/files" >>"$work/a.txt"
    [ -z "$other" ] || seconds "$other" --separate-sheets -o "$work/out-b.xlsx" "$work/files" >>"$work/b.txt"
    i=$((i + 1))
done
a=$(median <"$work/a.txt")
printf 'median %s: %.2f s (%s runs)\n' "$program" "$a" "$runs"
if [ -n "$other" ]; then
    b=$(median <"$work/b.txt")
    printf 'median %s: %.2f s; ratio %.2f\n' "$other" "$b" "$(echo "$b / $a" | bc -l)"
fi
