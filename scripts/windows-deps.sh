#!/usr/bin/env bash
# Installs the cross compiler and wine, and builds the libraries the Windows
# build of the core needs, for Windows, into build-windows/deps/prefix:
#
#   libbz2      from Debian's bzip2 source package (fetched with apt-get from
#               the registry the system installs from)
#   GoogleTest  from the sources libgtest-dev ships in /usr/src/googletest
#   nlohmann    the json header (header-only) and its CMake package files
#
# Everything is kept under build-windows/deps: a second run finds it there
# and needs no network.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

packages=(g++-mingw-w64-x86-64-posix wine64 cmake ninja-build libgtest-dev nlohmann-json3-dev dpkg-dev)
missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

deps="$root/build-windows/deps"
prefix="$deps/prefix"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
mkdir -p "$prefix/include" "$prefix/lib"

# libbz2: the source package, fetched once with a sources list of our own,
# so that the system's apt lists are not touched.
if [[ ! -f "$prefix/lib/libbz2.a" ]]; then
    if ! compgen -G "$deps/bzip2-src/bzip2-*/bzlib.c" >/dev/null; then
        apt_dir="$deps/apt"
        mkdir -p "$apt_dir/lists/partial"
        # URI and keyring of the Debian archive the system installs from.
        source_file=$(grep -l '^URIs: .*debian' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || true)
        if [[ -n "$source_file" ]]; then
            uri=$(awk '/^URIs:/ {print $2; exit}' "$source_file")
            keyring=$(awk '/^Signed-By:/ {print $2; exit}' "$source_file")
        else
            uri=http://deb.debian.org/debian
            keyring=/usr/share/keyrings/debian-archive-keyring.gpg
        fi
        echo "deb-src [signed-by=$keyring] $uri bookworm main" >"$apt_dir/sources.list"
        apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$apt_dir/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
        apt-get "${apt_opts[@]}" update -qq
        rm -rf "$deps/bzip2-src"
        mkdir -p "$deps/bzip2-src"
        (cd "$deps/bzip2-src" && apt-get "${apt_opts[@]}" source -qq bzip2 >/dev/null)
    fi
    src=$(dirname "$(compgen -G "$deps/bzip2-src/bzip2-*/bzlib.c" | head -n 1)")
    obj="$deps/bzip2-obj"
    rm -rf "$obj"
    mkdir -p "$obj"
    for f in blocksort huffman crctable randtable compress decompress bzlib; do
        x86_64-w64-mingw32-gcc-posix -O2 -c "$src/$f.c" -o "$obj/$f.o"
    done
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libbz2.a" "$obj"/*.o
    cp "$src/bzlib.h" "$prefix/include/"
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
