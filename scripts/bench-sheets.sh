#!/usr/bin/env bash
# Builds the release build with the benchmarks and times LibreOffice opening
# the workbook the export writes against a plain workbook of the same cells,
# on generated tenders (bench/bench_sheets.cpp):
#
#   bash scripts/bench-sheets.sh [--sizes N,N,...] [--runs R] [--notes]
#
# Defaults: 2,000 and 20,000 positions, 3 runs. --notes also times the long
# text as notes (one opening per size; at 20,000 positions that takes
# minutes). BENCHMARKS.md holds the figures and the budget.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_BUILD_TESTS=OFF \
    -DTESSARO_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j3 --target tessaro-bench-sheets
build-bench/bench/tessaro-bench-sheets --work "$root/build-bench/bench-sheets" "$@"
