#!/usr/bin/env bash
# Installs the cross compiler and wine, and builds the libraries the Windows
# build of the core needs, for Windows, into build-windows/deps/prefix:
#
#   libbz2         from Debian's bzip2 source package
#   zlib           from Debian's zlib source package
#   libzip         from Debian's libzip source package (zlib only: no bzip2,
#                  lzma or encryption)
#   libxlsxwriter  from Debian's libxlsxwriter source package (with the
#                  minizip it ships)
#   pugixml        from Debian's pugixml source package
#   SQLite         from Debian's sqlite3 source package: its one-file form
#                  (sqlite3.c), made there by a native configure and
#                  `make sqlite3.c` (which runs tclsh), compiled with mingw
#   GoogleTest     from the sources libgtest-dev ships in /usr/src/googletest
#   nlohmann       the json header (header-only) and its CMake package files
#
# The source packages are fetched with apt-get from the registry the system
# installs from. All libraries are static, built with -O2, and come with
# their headers and pkg-config files (lib/pkgconfig).
#
# Everything is kept under build-windows/deps: a second run finds it there
# and needs no network.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

packages=(g++-mingw-w64-x86-64-posix wine64 cmake ninja-build libgtest-dev nlohmann-json3-dev libcli11-dev dpkg-dev
    # tclsh: SQLite's own build makes its one-file form with it.
    tcl)
source "$root/scripts/apt-packages.sh"
install_missing "${packages[@]}"

deps="$root/build-windows/deps"
prefix="$deps/prefix"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
mkdir -p "$prefix/include" "$prefix/lib"

# Debian's source package PACKAGE, fetched once into deps/PACKAGE-src.
# Sets src to the folder of the unpacked sources.
source "$root/scripts/debian-source.sh"
source_package() {
    debian_source "$1" "$deps/$1-src" "$deps/apt"
}

# A CMake project of a source package, built as a static library with -O2
# and installed into the prefix.
cmake_install() {
    local src=$1 build=$2
    shift 2
    rm -rf "$build"
    cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTESSARO_WINDOWS_DEPS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@" >"$build.log" 2>&1 ||
        { cat "$build.log" >&2; return 1; }
    cmake --build "$build" >/dev/null
    cmake --install "$build" >/dev/null
}

# libbz2: seven files of the sources.
if [[ ! -f "$prefix/lib/libbz2.a" ]]; then
    source_package bzip2
    obj="$deps/bzip2-obj"
    rm -rf "$obj"
    mkdir -p "$obj"
    for f in blocksort huffman crctable randtable compress decompress bzlib; do
        x86_64-w64-mingw32-gcc-posix -O2 -c "$src/$f.c" -o "$obj/$f.o"
    done
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libbz2.a" "$obj"/*.o
    cp "$src/bzlib.h" "$prefix/include/"
fi

# zlib: the library's sources compiled as they are (its own CMake project
# names the static library zlibstatic on Windows), and its zlib.pc.
if [[ ! -f "$prefix/lib/libz.a" ]]; then
    echo "Building zlib for Windows"
    source_package zlib
    obj="$deps/zlib-obj"
    rm -rf "$obj"
    mkdir -p "$obj" "$prefix/lib/pkgconfig"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
        inftrees trees uncompr zutil; do
        x86_64-w64-mingw32-gcc-posix -O2 -c "$src/$f.c" -o "$obj/$f.o"
    done
    cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
    version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
    sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|\${prefix}|; s|@libdir@|\${exec_prefix}/lib|" \
        -e "s|@sharedlibdir@|\${libdir}|; s|@includedir@|\${prefix}/include|; s|@VERSION@|$version|" \
        "$src/zlib.pc.in" >"$prefix/lib/pkgconfig/zlib.pc"
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a.new" "$obj"/*.o
    mv "$prefix/lib/libz.a.new" "$prefix/lib/libz.a"
fi

# libzip with zlib alone: the price import reads deflated workbooks, and
# needs neither the other compressions nor encryption.
if [[ ! -f "$prefix/lib/libzip.a" ]]; then
    echo "Building libzip for Windows"
    source_package libzip
    cmake_install "$src" "$deps/libzip-build" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOC=OFF
fi

# libxlsxwriter with the minizip and the temporary files it ships.
if [[ ! -f "$prefix/lib/libxlsxwriter.a" ]]; then
    echo "Building libxlsxwriter for Windows"
    source_package libxlsxwriter
    cmake_install "$src" "$deps/libxlsxwriter-build" -DUSE_SYSTEM_MINIZIP=OFF \
        -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
fi

# pugixml.
if [[ ! -f "$prefix/lib/libpugixml.a" ]]; then
    echo "Building pugixml for Windows"
    source_package pugixml
    cmake_install "$src" "$deps/pugixml-build" -DPUGIXML_BUILD_TESTS=OFF
fi

# SQLite for the price library. Debian's source is SQLite's full tree; its
# own build joins it into sqlite3.c and sqlite3.h with tclsh, on the build
# machine, and that one file is the library for Windows, with SQLite's
# default options (JSON, which the library's queries use, is built in).
if [[ ! -f "$prefix/lib/libsqlite3.a" ]]; then
    echo "Building SQLite for Windows"
    source_package sqlite3
    amalgamation="$deps/sqlite3-amalgamation"
    rm -rf "$amalgamation"
    mkdir -p "$amalgamation" "$prefix/lib/pkgconfig"
    (cd "$amalgamation" && "$src/configure" >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) ||
        { tail -n 20 "$amalgamation"/*.log >&2; exit 1; }
    x86_64-w64-mingw32-gcc-posix -O2 -DNDEBUG -c "$amalgamation/sqlite3.c" -o "$amalgamation/sqlite3.o"
    cp "$amalgamation/sqlite3.h" "$amalgamation/sqlite3ext.h" "$prefix/include/"
    version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$amalgamation/sqlite3.h")
    sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|\${prefix}|; s|@libdir@|\${exec_prefix}/lib|" \
        -e "s|@includedir@|\${prefix}/include|; s|@PACKAGE_VERSION@|$version|; s|@LIBS@||" \
        "$src/sqlite3.pc.in" >"$prefix/lib/pkgconfig/sqlite3.pc"
    # The library last, under its own name only when it is whole: it is the
    # mark that this step is done.
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a.new" "$amalgamation/sqlite3.o"
    mv "$prefix/lib/libsqlite3.a.new" "$prefix/lib/libsqlite3.a"
fi

# GoogleTest, without GoogleMock, installed with its CMake package files.
if [[ ! -f "$prefix/lib/libgtest.a" ]]; then
    cmake -S /usr/src/googletest -B "$deps/googletest-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTESSARO_WINDOWS_DEPS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
        -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$deps/googletest-build"
    cmake --install "$deps/googletest-build" >/dev/null
fi

# The json header and its package files; the targets file finds the header
# relative to itself.
if [[ ! -f "$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]]; then
    rm -rf "$prefix/include/nlohmann"
    cp -r /usr/include/nlohmann "$prefix/include/"
    mkdir -p "$prefix/share/cmake"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
fi
