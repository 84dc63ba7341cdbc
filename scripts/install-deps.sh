#!/usr/bin/env bash
# Installs every Debian 12 package Tessaro needs to build, run and test.
# Runs apt-get only when something is missing, so a second run is quick and
# needs no network.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    # help2man makes the manual pages from the programs' --help; the tests
    # read them with man.
    help2man man-db
    # libqt6svg6: Qt's SVG plug-ins, which draw the program's icons.
    qt6-base-dev qt6-translations-l10n libqt6svg6
    libbz2-dev bzip2
    nlohmann-json3-dev
    # CLI11 reads the command-line tool's arguments (header-only, also for Windows).
    libcli11-dev
    # Spreadsheets: libxlsxwriter writes XLSX, libzip and pugixml read it;
    # LibreOffice is the real client the tests open our files with.
    libxlsxwriter-dev libzip-dev libpugixml-dev libreoffice-calc-nogui
    # The price library: SQLite on one desk, PostgreSQL for a team; the
    # server is the real one the tests start for themselves.
    libsqlite3-dev libpq-dev postgresql
    libgtest-dev libgmock-dev libbenchmark-dev
    xdg-utils poppler-utils fonts-liberation
    clang libclang-rt-14-dev clang-format
    xvfb xauth
    locales
)

source "$(dirname "$0")/apt-packages.sh"
install_missing "${packages[@]}"

# A locale that writes numbers with a decimal comma, for the test that checks
# the program's numbers do not follow the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
