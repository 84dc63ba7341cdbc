#!/usr/bin/env bash
# Builds Tessaro in release mode with the tender generator and the benchmark
# programs, and prints one table: load, totals, price and save, pack, unpack
# and the grid on synthetic tenders of 2,000, 20,000 and 100,000 positions,
# each against a reference on the same files, with peak memory and growth.
#
#   bash scripts/bench.sh [--sizes N,N,...] [--runs R] [--seed S] [--keep]
#
# The arguments go to tessaro-bench (bench/bench_runner.cpp). The tenders are
# written to build-bench/bench-work and removed afterwards (--keep leaves
# them). About 2.5 minutes on 2 cores, plus the first build. BENCHMARKS.md
# holds the figures and what they say.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_BUILD_TESTS=OFF \
    -DTESSARO_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --target tessaro-cli tessaro-gen tessaro-bench-grid tessaro-bench-touch tessaro-bench

build-bench/bench/tessaro-bench --build build-bench "$@"
