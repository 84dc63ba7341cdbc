#!/usr/bin/env bash
# Installs what is needed, builds Tessaro with AddressSanitizer and UBSan and
# runs the whole test suite with ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=ON >/dev/null
cmake --build build-test

# Tests never touch the real home folder or settings.
scratch=$(mktemp -d)
# Some fault tests act as an unprivileged user inside it.
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" TMPDIR="$scratch/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The price library's tests run against a real PostgreSQL server of their
# own, started for the run and stopped after it.
bash scripts/with-test-postgres.sh ctest --test-dir build-test --output-on-failure -j2
