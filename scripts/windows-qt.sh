#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows (shared: DLLs, as the LGPL prefers) from
# Debian's qt6-base source package with mingw-w64, against the host's own
# Qt tools (moc, rcc, uic of qt6-base-dev-tools), and prints the folder it
# is installed in (the prefix with bin/, lib/cmake/ and plugins/) as the
# last line of its output.
#
#   bash scripts/windows-qt.sh
#
# The build is kept outside the checkout, under
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tessaro/qt6-windows/VERSION-KEY
# where VERSION is Debian's version of the host's Qt and KEY a digest of the
# configure options, this script's toolchain and the compiler's version, so
# that every clone on the machine (CI's fresh ones too) finds it there and a
# change of any of them builds anew beside the old one. A second run needs
# no network and no build. TESSARO_CACHE_DIR overrides the cache folder.
#
# Only the prefix is kept: the sources and the build folder go once the
# build is installed. A build that stops half way leaves a prefix without
# its mark of completion, which the next run removes and builds again. The build uses up to six cores
# (TESSARO_QT_JOBS).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(g++-mingw-w64-x86-64-posix cmake ninja-build perl dpkg-dev qt6-base-dev qt6-base-dev-tools)
source "$root/scripts/apt-packages.sh"
install_missing "${packages[@]}" >&2

# The cache of the user who runs this, from the environment as it is (the
# test runner's scratch HOME never reaches this script); without HOME, the
# home folder the system knows for the user.
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${TESSARO_CACHE_DIR:-${XDG_CACHE_HOME:-$home/.cache}/tessaro}/qt6-windows
mkdir -p "$cache"

options=(
    -shared -release -nomake examples -nomake tests
    -no-dbus -no-opengl -no-vulkan -no-icu -no-pkg-config -no-zstd
    -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -no-gif -qt-freetype -qt-harfbuzz
    -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-xml
    # Debian's sources lack wintab.h.
    -no-feature-tabletevent
)
# The toolchain of the Qt build, written into the build folder. Its name
# must not end in "qt-toolchain.cmake": Qt's configure stops at such a file.
toolchain_text='set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
'
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key=$(printf '%s\n' "${options[@]}" "$toolchain_text" "$compiler" | sha256sum | cut -c1-12)
prefix="$cache/$version-$key"

if [[ -f "$prefix/.tessaro-complete" ]]; then
    echo "$prefix"
    exit 0
fi

# One build at a time per cache: a second run waits for the first and then
# takes its prefix.
exec 9>"$cache/lock"
flock 9
if [[ -f "$prefix/.tessaro-complete" ]]; then
    echo "$prefix"
    exit 0
fi

echo "Building Qt $version for Windows into $prefix (once; about half an hour on two cores)" >&2
work="$cache/build-$version-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work"
source "$root/scripts/debian-source.sh"
debian_source qt6-base "$work/src" "$work/apt" >&2
fetched=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
# The host's tools generate code for this Qt: both must be one version.
if [[ "${fetched%%+*}" != "${version%%+*}" ]]; then
    echo "windows-qt.sh: Debian's qt6-base source is $fetched, the host's Qt $version" >&2
    exit 1
fi
printf '%s' "$toolchain_text" >"$work/mingw-w64-posix.cmake"

jobs=${TESSARO_QT_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
mkdir -p "$work/build"
(
    cd "$work/build"
    "$src/configure" "${options[@]}" -prefix "$prefix" -qt-host-path /usr -- \
        -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw-w64-posix.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1 ||
        { tail -n 60 "$work/configure.log" >&2; exit 1; }
    cmake --build . --parallel "$jobs" >"$work/build.log" 2>&1 ||
        { tail -n 60 "$work/build.log" >&2; exit 1; }
    cmake --install . --strip >"$work/install.log" 2>&1 ||
        { tail -n 60 "$work/install.log" >&2; exit 1; }
)
rm -rf "$work"
# Written last: a prefix without it is a build that stopped half way.
date -u >"$prefix/.tessaro-complete"
echo "$prefix"
