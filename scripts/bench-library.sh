#!/usr/bin/env bash
# Builds the release build of the library benchmark and runs it on SQLite
# and on a PostgreSQL server of its own (scripts/with-test-postgres.sh):
# 500,000 recorded lines, suggestions for a tender of 20,000 positions
# beside its load. BENCHMARKS.md holds the figures.
#
#   bash scripts/bench-library.sh [ARGS for tessaro-bench-library]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_BUILD_TESTS=OFF \
    -DTESSARO_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --target tessaro-bench-library

echo "== SQLite"
build-bench/bench/tessaro-bench-library "$@"
echo "== PostgreSQL"
bash scripts/with-test-postgres.sh bash -c \
    'build-bench/bench/tessaro-bench-library --library "$TESSARO_TEST_POSTGRES" "$@"' _ "$@"
