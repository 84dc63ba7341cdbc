#!/usr/bin/env bash
# Builds the Debian package with `cpack -G DEB` from a release build, checks
# it with lintian (an error fails; the warnings are printed), validates the
# desktop entry, the media types and the AppStream file, unpacks the package
# into a scratch root, checks its manual pages and the bash completion, and
# runs the command-line tool from it on the example.
#
#   bash scripts/package.sh      (the package is left in build-package/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

source scripts/apt-packages.sh
install_missing desktop-file-utils lintian appstream libxml2-utils dpkg-dev file help2man man-db

desktop-file-validate data/tessaro.desktop
xmllint --noout data/tessaro.xml
appstreamcli validate --no-net data/tessaro.metainfo.xml

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-package
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/tessaro_*.deb)
echo "package: $deb"

# lintian exits non-zero on errors only.
lintian --no-tag-display-limit --suppress-tags-from-file /dev/null "$deb" | tee build-package/lintian.txt
if grep -q '^E:' build-package/lintian.txt; then
    echo "package.sh: lintian reports errors" >&2
    exit 1
fi
# Every program has its manual page, and lintian finds nothing wrong with them.
if grep -Eq 'no-manual-page|manpage|manual-page' build-package/lintian.txt; then
    echo "package.sh: lintian reports on the manual pages" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
cli="$scratch/root/usr/bin/tessaro-cli"
[[ -x "$cli" && -x "$scratch/root/usr/bin/tessaro" ]] || { echo "package.sh: programs missing" >&2; exit 1; }
for f in usr/share/applications/tessaro.desktop usr/share/mime/packages/tessaro.xml \
    usr/share/metainfo/ch.varnhold.tessaro.metainfo.xml usr/share/doc/tessaro/copyright \
    usr/share/icons/hicolor/scalable/apps/tessaro.svg usr/share/man/man1/tessaro.1.gz \
    usr/share/man/man1/tessaro-cli.1.gz usr/share/bash-completion/completions/tessaro-cli; do
    [[ -f "$scratch/root/$f" ]] || { echo "package.sh: $f missing" >&2; exit 1; }
done
version=$(sed -n 's/^project(Tessaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ "$("$cli" --version)" == *"$version"* ]] ||
    { echo "package.sh: the packaged tessaro-cli --version does not say $version" >&2; exit 1; }
HOME="$scratch/home" "$cli" totals examples/Muster.01S | grep -q "206'065.90" ||
    { echo "package.sh: the packaged tessaro-cli gives a wrong total" >&2; exit 1; }
# The packaged page names the tool's commands, and the packaged completion
# offers them.
page=$(LC_ALL=C.UTF-8 MANWIDTH=120 man -l "$scratch/root/usr/share/man/man1/tessaro-cli.1.gz")
grep -Eq '^ +import-prices' <<<"$page" ||
    { echo "package.sh: the manual page of tessaro-cli lacks its commands" >&2; exit 1; }
offers=$(bash --norc --noprofile -c 'source "$1"
    COMP_WORDS=(tessaro-cli ""); COMP_CWORD=1; COMP_LINE="tessaro-cli "; COMP_POINT=12
    _tessaro_cli; printf "%s\n" "${COMPREPLY[@]}"' completion \
    "$scratch/root/usr/share/bash-completion/completions/tessaro-cli")
grep -qx import-prices <<<"$offers" ||
    { echo "package.sh: the bash completion does not offer the commands" >&2; exit 1; }
echo "package.sh: the package installs and its tool runs"
