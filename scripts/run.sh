#!/usr/bin/env bash
# Installs what is needed, builds Tessaro and opens the bundled example tender.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_BUILD_TESTS=OFF >/dev/null
cmake --build build-release

tender="${1:-examples/Muster.01S}"
cli=build-release/src/cli/tessaro-cli
"$cli" info "$tender"
echo
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    exec build-release/src/tessaro "$tender"
fi
# No display: the listing instead of the window.
"$cli" list "$tender"
