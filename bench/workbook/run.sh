#!/bin/sh
# Usage: bench/workbook/run.sh <build folder> [rows]
# Generates the fixed-seed corpus (1,000,000 rows x 12 columns, about 100 MB) once and runs the benchmark on it.
set -eu
build=${1:?build folder}
rows=${2:-1000000}
corpus="$build/bench-workbook-$rows.csv"
[ -f "$corpus" ] || "$build/bin/workbook_corpus" "$corpus" "$rows"
"$build/bin/workbook_bench" "$corpus" "$build/bench-workbook-$rows.xlsx"
