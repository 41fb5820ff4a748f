#!/bin/sh
# Times the window from the click on "Start Importing" to the workbook window's first paint under Xvfb with
# the real xcb platform, alternating one-sheet and separate-sheet runs, and prints the medians.
#
# Usage: bench/ui/run-window-bench.sh BUILD_DIR CORPUS_FOLDER [RUNS]
set -eu
build=$(cd "${1:?usage: run-window-bench.sh BUILD_DIR CORPUS_FOLDER [RUNS]}" && pwd)
folder=${2:?usage: run-window-bench.sh BUILD_DIR CORPUS_FOLDER [RUNS]}
runs=${3:-5}
out=$(mktemp)
trap 'rm -f "$out"' EXIT

i=0
while [ "$i" -lt "$runs" ]; do
    for mode in one separate; do
        QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/window_bench" "$folder" "$mode" |
            tee -a "$out"
    done
    i=$((i + 1))
done

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
for mode in one separate; do
    seconds=$(grep "mode=$mode " "$out" | sed 's/.*click_to_paint_s=\([0-9.]*\).*/\1/' | median)
    memory=$(grep "mode=$mode " "$out" | sed 's/.*peak_rss_mb=\([0-9.]*\).*/\1/' | median)
    printf 'median %-8s click to first paint %s s, peak memory %s MB (%s runs)\n' "$mode" "$seconds" "$memory" "$runs"
done
