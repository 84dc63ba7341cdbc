#!/usr/bin/env bash
# Fails when a C++ source file under src, tests, bench or fuzz does not
# follow .clang-format. To fix: clang-format -i on the files it names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
clang-format --dry-run -Werror "${files[@]}"
