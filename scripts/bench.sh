#!/usr/bin/env bash
# Builds Tessaro in release mode with the tender generator and the benchmark
# programs, and prints one table: load, totals, price and save, pack, unpack
# and the grid on synthetic tenders of 2,000, 20,000 and 100,000 positions,
# each against a reference on the same files, with peak memory and growth.
#
#   bash scripts/bench.sh [--vs REV] [--sizes N,N,...] [--runs R] [--seed S] [--keep]
#
# --vs REV also builds tessaro-cli of the git revision REV (a commit, a tag,
# main) in build-bench-ref and measures its load and totals side by side with
# this checkout's, alternately on the same files. The other arguments go to
# tessaro-bench (bench/bench_runner.cpp). The tenders are
# written to build-bench/bench-work and removed afterwards (--keep leaves
# them). About 2.5 minutes on 2 cores, plus the first build. BENCHMARKS.md
# holds the figures and what they say.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

args=()
ref=""
while (($#)); do
    if [[ "$1" == --vs && $# -ge 2 ]]; then
        ref=$2
        shift 2
    else
        args+=("$1")
        shift
    fi
done

bash scripts/install-deps.sh
if [[ -n "$ref" ]]; then
    # The reference's sources in a folder of their own, built as this one is.
    rm -rf build-bench-ref
    mkdir -p build-bench-ref
    git archive --format=tar "$ref" | tar -x -C build-bench-ref
    mkdir -p build-bench-ref/build
    cmake -S build-bench-ref -B build-bench-ref/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTESSARO_BUILD_TESTS=OFF >/dev/null
    cmake --build build-bench-ref/build --target tessaro-cli
    args+=(--ref-build build-bench-ref/build)
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_BUILD_TESTS=OFF \
    -DTESSARO_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --target tessaro-cli tessaro-gen tessaro-bench-grid tessaro-bench-touch tessaro-bench

build-bench/bench/tessaro-bench --build build-bench "${args[@]}"
