#!/bin/sh
# Usage: bench/workbook/run-ods.sh <build folder> [rows] [runs]
# Saves the fixed-seed corpus (1,000,000 rows x 12 columns plus a header) as .ods and as .xlsx in turn and
# prints the medians and their ratio; fails when the .ods save takes more than 1.5 times the .xlsx save.
set -eu
build=${1:?build folder}
rows=${2:-1000000}
runs=${3:-5}
corpus="$build/bench-workbook-$rows.csv"
[ -f "$corpus" ] || "$build/bin/workbook_corpus" "$corpus" "$rows"
exec "$build/bin/ods_bench" "$corpus" "$build/bench-ods-$rows" "$runs"
