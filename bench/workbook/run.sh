#!/bin/sh
# Usage: bench/workbook/run.sh <build folder> [rows] [runs]
# Generates the fixed-seed corpus (1,000,000 rows x 12 columns plus a header, about 100 MB) once and runs the
# benchmark on it. Then times the .xlsx save against igzip -1 (Debian package isal) compressing the same sheet
# XML on one core, alternating the two, and prints the medians and their ratio.
set -eu
build=${1:?build folder}
rows=${2:-1000000}
runs=${3:-5}
corpus="$build/bench-workbook-$rows.csv"
out="$build/bench-workbook-$rows.xlsx"
sheet="$build/bench-workbook-$rows-sheet1.xml"
[ -f "$corpus" ] || "$build/bin/workbook_corpus" "$corpus" "$rows"
"$build/bin/workbook_bench" "$corpus" "$out"

if ! command -v igzip >/dev/null 2>&1; then
    echo "igzip not found (Debian package isal): no comparison" >&2
    exit 0
fi
/usr/bin/python3 -c "import sys, zipfile, shutil
with zipfile.ZipFile(sys.argv[1]) as archive, archive.open('xl/worksheets/sheet1.xml') as part, \
        open(sys.argv[2], 'wb') as target:
    shutil.copyfileobj(part, target, 1 << 20)" "$out" "$sheet"
echo "sheet XML       $(($(stat -c %s "$sheet") / 1048576)) MB"

saves=""
igzips=""
run=0
while [ "$run" -lt "$runs" ]; do
    save=$("$build/bin/workbook_bench" "$corpus" "$out" | sed -n 's/^save .xlsx *\([0-9.]*\) s wall.*/\1/p')
    start=$(date +%s.%N)
    igzip -1 -c "$sheet" >"$sheet.gz"
    end=$(date +%s.%N)
    saves="$saves $save"
    igzips="$igzips $(echo "$end - $start" | bc -l)"
    run=$((run + 1))
done
rm -f "$sheet" "$sheet.gz"
/usr/bin/python3 -c "import statistics, sys
saves = [float(x) for x in sys.argv[1].split()]
igzips = [float(x) for x in sys.argv[2].split()]
print('save runs       ' + ' '.join(f'{x:.2f}' for x in saves))
print('igzip -1 runs   ' + ' '.join(f'{x:.2f}' for x in igzips))
save, igzip = statistics.median(saves), statistics.median(igzips)
print(f'median          save {save:.2f} s, igzip -1 {igzip:.2f} s, ratio {save / igzip:.2f}')" "$saves" "$igzips"
