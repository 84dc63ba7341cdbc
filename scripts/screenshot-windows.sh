#!/usr/bin/env bash
# The picture docs/main-window-windows.png: the example tender in the
# Windows program, run under wine, with the Windows platform of Qt (no
# display needed) and the fonts a Windows desktop has, as far as Debian has
# them: wine's prefix replaces Arial, which the grid asks for, with the
# metric-compatible Liberation Sans.
#
#   bash scripts/screenshot-windows.sh
#
# Builds the program for Windows first (scripts/windows-build.sh). A wine
# prefix of its own in a scratch folder is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

source "$root/scripts/apt-packages.sh"
install_missing wine64 fonts-liberation

qt=$(bash scripts/windows-build.sh tessaro | tail -n 1)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-shot.XXXXXX")
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
wine=/usr/lib/wine/wine64
windows_path() { echo "Z:$1" | tr / '\\'; }
export WINEPATH="$(windows_path "$qt/bin");$(windows_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(windows_path /usr/x86_64-w64-mingw32/lib)"
# German, as the other pictures of the README are.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

"$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f >/dev/null 2>&1
mkdir -p "$scratch/work"
cp examples/Muster.01S examples/Muster.02S examples/Muster.01E "$scratch/work/"
(cd "$scratch/work" && timeout 300 "$wine" "$root/build-windows/build/src/tessaro.exe" \
    --screenshot shot.png Muster.01S)
[[ -s "$scratch/work/shot.png" ]] || { echo "screenshot-windows.sh: no picture" >&2; exit 1; }
cp "$scratch/work/shot.png" docs/main-window-windows.png
echo "docs/main-window-windows.png"
