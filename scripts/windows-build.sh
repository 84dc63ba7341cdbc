#!/usr/bin/env bash
# Cross-builds the given targets of Tessaro for 64-bit Windows into
# build-windows/build, on Qt for Windows (scripts/windows-qt.sh, built once
# and cached outside the checkout) and the other libraries
# (scripts/windows-deps.sh), and prints the Qt prefix as the last line of
# its output (everything else goes to stderr):
#
#   bash scripts/windows-build.sh TARGET...
#
# The program and the GUI tests use Qt's DLLs and, with them, the
# compiler's runtime DLLs; tessaro-cli.exe and the core tests are linked
# statically.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

source "$root/scripts/apt-packages.sh"
install_missing librsvg2-bin python3 qt6-translations-l10n >&2

bash scripts/windows-deps.sh >&2
# Qt's cache follows the environment this runs in (the user's own HOME or
# XDG_CACHE_HOME).
qt=$(bash scripts/windows-qt.sh | tail -n 1)
[[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]] || { echo "windows-build.sh: no Qt at $qt" >&2; exit 1; }

build=build-windows/build
# A build configured before (without the GUI, or on another Qt) starts anew.
if [[ -f "$build/CMakeCache.txt" ]] && ! grep -qxF "TESSARO_WINDOWS_QT:INTERNAL=$qt" "$build/CMakeCache.txt"; then
    rm -rf "$build"
fi
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DTESSARO_WINDOWS_SHARED_RUNTIME=ON -DTESSARO_WINDOWS_QT:INTERNAL="$qt" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DTESSARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "$@" >&2
echo "$qt"
