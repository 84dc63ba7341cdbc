#!/usr/bin/env bash
# Puts the Windows program together as it is installed, in
# build-windows/stage, and builds its installer
# build-windows/tessaro-setup-VERSION.exe with NSIS (data/windows/tessaro.nsi):
#
#   bash scripts/windows-installer.sh BUILD QT
#
# BUILD is the Windows build (scripts/test-windows.sh makes it), QT the
# prefix of Qt for Windows (scripts/windows-qt.sh prints it). The stage
# holds tessaro.exe and tessaro-cli.exe (stripped), Qt's DLLs with the
# platform and style plug-ins beside them (where Qt looks for plug-ins next
# to the program), the compiler's runtime DLLs that Qt and the program share,
# and the licences of Qt (LGPL 3, with the GPL 3 it builds on) and of the
# compiler's runtime (GPL 3 with the GCC runtime library exception). SQLite
# is linked into the programs statically and needs no DLL.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:?usage: windows-installer.sh BUILD QT}
qt=${2:?usage: windows-installer.sh BUILD QT}

source "$root/scripts/apt-packages.sh"
install_missing nsis binutils-mingw-w64-x86-64

version=$(sed -n 's/^project(Tessaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=build-windows/stage
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/licenses"
for exe in "$build/src/tessaro.exe" "$build/src/cli/tessaro-cli.exe"; do
    x86_64-w64-mingw32-strip -o "$stage/$(basename "$exe")" "$exe"
done
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
    cp "$qt/bin/$dll.dll" "$stage/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll \
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll \
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
cp /usr/share/common-licenses/LGPL-3 "$stage/licenses/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/licenses/GPL-3.txt"
qt_version=$(basename "$qt" | cut -d- -f1)
# SQLite is linked into both programs (scripts/windows-deps.sh): no DLL.
sqlite_version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' build-windows/deps/prefix/include/sqlite3.h)
cat >"$stage/licenses/README.txt" <<TEXT
Tessaro ${version} for Windows

Qt ${qt_version} (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, Qt6PrintSupport.dll
and the plug-ins in platforms\\ and styles\\) is used under the GNU Lesser
General Public License version 3 (LGPL-3.txt, which builds on GPL-3.txt).
It was built unchanged from Debian's qt6-base source package, version
${qt_version}, with Debian's mingw-w64 compiler; the sources are at
https://sources.debian.org/src/qt6-base/. You may replace these DLLs with
another build of Qt 6 of the same version: Tessaro loads them from its own
folder.

libstdc++-6.dll and libgcc_s_seh-1.dll (GCC) are under the GNU General
Public License version 3 with the GCC Runtime Library Exception;
libwinpthread-1.dll (mingw-w64) under the MIT licence.

SQLite ${sqlite_version}, built into tessaro.exe and tessaro-cli.exe for the
price library from Debian's sqlite3 source package, is in the public domain.
TEXT
# Text files as Windows editors expect them.
sed -i 's/$/\r/' "$stage/licenses/"*.txt

# What the uninstaller removes: the files, then the folders, deepest first.
files=build-windows/installer-files.nsh
{
    (cd "$stage" && find . -type f | sed 's|^\./||') | sort | while read -r f; do
        printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
    done
    (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||') | sort -r | while read -r d; do
        printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
    done
} >"$files"

setup=build-windows/tessaro-setup-$version.exe
rm -f build-windows/tessaro-setup-*.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$root/$stage" -DFILES="$root/$files" \
    -DOUTFILE="$root/$setup" data/windows/tessaro.nsi
echo "$setup"
