#!/usr/bin/env bash
# Cross-builds Tessaro for 64-bit Windows with mingw-w64 and tests it under
# wine:
#
# 1. Qt for Windows (scripts/windows-qt.sh: built once from Debian's
#    qt6-base sources, cached outside the checkout), the other libraries
#    (scripts/windows-deps.sh, into build-windows/deps);
# 2. the program tessaro.exe, tessaro-cli.exe, the core tests and the GUI
#    tests, into build-windows/build;
# 3. under wine: the core tests, the GUI tests (offscreen), and the
#    command-line tool on the example tender, on a one-file tender and on a
#    tender whose name is not ASCII ("Grütacker.01S"): list, price, pack and
#    unpack, and the example's bill exported as XLSX and CSV and read back
#    with import-prices --dry-run, as a TSV price list is; the price library
#    on SQLite in a folder whose name is not ASCII, and a PostgreSQL library
#    refused with its reason;
# 4. the installer build-windows/tessaro-setup-VERSION.exe (NSIS), installed
#    silently, the installed program's --print-pdf of the example (the PDF
#    read on the Linux side), its price library in %APPDATA%, the silent
#    uninstall, and that nothing of ours is left, file or registry key, but
#    the user's price library.
#
#   bash scripts/test-windows.sh
#
# Fails when a build, a test or a check fails. A wine prefix of its own in
# a scratch folder is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

source "$root/scripts/apt-packages.sh"
install_missing nsis poppler-utils fonts-liberation

qt=$(bash scripts/windows-build.sh tessaro tessaro-cli tessaro_core_tests tessaro_gui_tests | tail -n 1)
build=build-windows/build

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-windows.XXXXXX")
trap 'wineserver_stop; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
wineserver_stop() { WINEPREFIX="$scratch/wine" "$wineserver" -k 2>/dev/null || true; }
# Tests and the tool must not see the build machine's home or settings.
# Wine reads the command line in the locale's character set: UTF-8, German.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

# The DLLs of Qt and of the compiler, for the programs of the build tree.
mingw_dlls=(/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
windows_path() { echo "Z:$1" | tr / '\\'; }
export WINEPATH="$(windows_path "$qt/bin");$(windows_path "$(dirname "${mingw_dlls[0]}")");$(windows_path "$(dirname "${mingw_dlls[2]}")")"
# Wine hands no QT_* variable of Linux to a Windows program (they are the
# build machine's Qt's): the prefix's own environment holds those of the
# tests. The offscreen platform of Qt for Windows reads the fonts from
# QT_QPA_FONTDIR.
"$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d 'Z:\usr\share\fonts\truetype\liberation' /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1

# Runs a test program under wine; fails unless all its tests passed, and
# shows how many were skipped (each says why in the log).
run_tests() {
    local name=$1 exe=$2
    echo "== $name under wine"
    # The test data are read through wine's Z: drive, which maps the Linux
    # root. A Qt fatal error ends in abort(), after which wine may hang.
    timeout 1200 "$wine" "$exe" --gtest_brief=1 2>&1 |
        grep -av 'rundll32\|configuration in\|created the configuration\|FS volume label' |
        tee "$scratch/$name.log" || true
    grep -aq '^\[  PASSED  \]' "$scratch/$name.log" || fail "$name did not run to their end"
    if grep -aq '^\[  FAILED  \]' "$scratch/$name.log"; then
        fail "$name failed"
    fi
    grep -aE "^\[  SKIPPED \] [0-9]+ tests" "$scratch/$name.log" | sed "s/^/on Windows: /" || true
}
fail() {
    echo "test-windows.sh: $*" >&2
    exit 1
}

run_tests "core tests" "$build/tests/tessaro_core_tests.exe"
run_tests "GUI tests" "$build/tests/tessaro_gui_tests.exe"

cli=build-windows/build/src/cli/tessaro-cli.exe
# Runs tessaro-cli.exe in the folder of the tenders; CR LF line ends of the
# Windows console become LF, so that the output compares as on Linux.
run_cli() {
    (cd "$scratch/work" && "$wine" "$root/$cli" "$@") | tr -d '\r'
}
echo "== tessaro-cli.exe round trips"
mkdir -p "$scratch/work"
cp examples/Muster.01S examples/Muster.02S examples/Muster.01E "$scratch/work/"
# The one-file tender of the examples, unpacked from the packed example.
cp examples/packed/Garage.VSIA "$scratch/work/"

# The example set: list, price one position, the price is in the file.
run_cli list --json Muster.01S >"$scratch/list.json"
key=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print([p["key"] for p in d["positions"] if p["quantities"]][0])' "$scratch/list.json")
run_cli price Muster.01S --set "$key=12.35" >/dev/null || fail "price of the example failed"
run_cli list --json Muster.01S | python3 -c '
import json, sys
d = json.load(sys.stdin)
p = [p for p in d["positions"] if p["key"] == sys.argv[1]][0]
assert all(abs(q["price"] - 12.35) < 1e-9 for q in p["quantities"]), p
' "$key" || fail "the price of $key was not saved in the example"

# The bill as XLSX and CSV; the price changed after the export comes back
# from either sheet, and from a TSV price list, in a dry run that saves
# nothing.
run_cli export Muster.01S bill.xlsx >/dev/null || fail "export of the example to XLSX failed"
run_cli export Muster.01S bill.csv >/dev/null || fail "export of the example to CSV failed"
[[ $(head -c 2 "$scratch/work/bill.xlsx") == PK ]] || fail "bill.xlsx is no workbook"
head -n 1 "$scratch/work/bill.csv" | grep -q 'NPK-Position' || fail "bill.csv has no heading"
run_cli price Muster.01S --set "$key=13.00" >/dev/null || fail "price of the example failed"
printf '%s\t14.50\r\n' "$key" >"$scratch/work/prices.tsv"
before=$(cd "$scratch/work" && md5sum Muster.01S Muster.02S Muster.01E)
for source in bill.xlsx:12.35 bill.csv:12.35 prices.tsv:14.50; do
    run_cli --json import-prices --dry-run Muster.01S "${source%%:*}" | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["counts"]["change"] >= 1, d
assert d["counts"]["unmatched"] == 0 and d["counts"]["conflict"] == 0, d
lines = [l for l in d["lines"] if l["action"] == "change"]
assert d["format"] == 1, d
assert lines and all(l["key"] == sys.argv[1] and abs(l["new"] - float(sys.argv[2])) < 1e-9 for l in lines), d
' "$key" "${source##*:}" || fail "import-prices --dry-run of ${source%%:*} planned other prices"
done
[[ $(cd "$scratch/work" && md5sum Muster.01S Muster.02S Muster.01E) == "$before" ]] ||
    fail "import-prices --dry-run changed the example"

# "-": the CSV on standard output is the file's bytes (no CR added before
# the LF of its CR LF), and standard input comes through byte for byte: a
# Ctrl-Z is a byte of the list (line 2 is no price line), not its end.
run_cli export Muster.01S again.csv >/dev/null || fail "export of the example to CSV failed"
(cd "$scratch/work" && "$wine" "$root/$cli" export Muster.01S - >stdout.csv) ||
    fail "export of the example to standard output failed"
cmp -s "$scratch/work/stdout.csv" "$scratch/work/again.csv" ||
    fail "export to standard output wrote other bytes than to again.csv"
printf '%s\t14.50\r\n' "$key" | (cd "$scratch/work" && "$wine" "$root/$cli" --json \
    import-prices --dry-run Muster.01S -) | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["counts"]["change"] >= 1 and all(l["new"] == 14.5 for l in d["lines"]), d
' || fail "import-prices of a price list on standard input planned other prices"
if printf '%s\t14.50\r\n\x1a\r\n' "$key" | (cd "$scratch/work" && "$wine" "$root/$cli" \
    import-prices --dry-run Muster.01S - 2>"$scratch/stdin.err" >/dev/null); then
    fail "a Ctrl-Z on standard input ended the input"
fi
grep -q 'Zeile 2' "$scratch/stdin.err" || fail "a Ctrl-Z on standard input was not read: $(cat "$scratch/stdin.err")"

# The packed one-file tender: unpack, list, pack again, unpack the new file.
run_cli unpack Garage.VSIA >/dev/null || fail "unpack of Garage.VSIA failed"
[[ -f "$scratch/work/Garage.01S" ]] || fail "unpack wrote no Garage.01S"
run_cli list Garage.01S >"$scratch/garage.txt" || fail "list of Garage.01S failed"

# The same tender under a name that is not ASCII: read, price, pack, unpack.
name="Grütacker"
mkdir -p "$scratch/work/again"
cp "$scratch/work/Garage.01S" "$scratch/work/$name.01S"
[[ -f "$scratch/work/Garage.01E" ]] && cp "$scratch/work/Garage.01E" "$scratch/work/$name.01E"
run_cli list "$name.01S" >"$scratch/gruetacker.txt" || fail "list of $name.01S failed"
cmp -s "$scratch/garage.txt" "$scratch/gruetacker.txt" || fail "$name.01S lists other positions"
gkey=$(run_cli list --json "$name.01S" | python3 -c 'import json,sys; d=json.load(sys.stdin); print([p["key"] for p in d["positions"] if p["quantities"]][0])')
run_cli price "$name.01S" --set "$gkey=7.50" >/dev/null || fail "price of $name.01S failed"
run_cli pack "$name.01S" "again/$name.VSIA" >/dev/null || fail "pack of $name.01S failed"
[[ -f "$scratch/work/again/$name.VSIA" ]] || fail "no again/$name.VSIA"
run_cli unpack "again/$name.VSIA" >/dev/null || fail "unpack of $name.VSIA failed"
cmp -s "$scratch/work/$name.01S" "$scratch/work/again/$name.01S" ||
    fail "the unpacked $name.01S differs from the packed one"
run_cli list --json "again/$name.01S" | python3 -c '
import json, sys
d = json.load(sys.stdin)
p = [p for p in d["positions"] if p["key"] == sys.argv[1]][0]
assert all(abs(q["price"] - 7.5) < 1e-9 for q in p["quantities"]), p
' "$gkey" || fail "the price of $gkey did not travel through $name.VSIA"

# The price library on SQLite, in a folder whose name is not ASCII: the
# example and the priced Grütacker tender recorded once however often they
# are added, a price shown, and suggested to the Garage tender (the same
# positions at the prices of the packed example) in a dry run that saves
# nothing. A library on a PostgreSQL server is refused with the reason:
# this build has no client for it.
echo "== tessaro-cli.exe library"
library="sqlite:Preise $name/bibliothek.sqlite"
mkdir -p "$scratch/work/Preise $name"
run_cli library --library "$library" add Muster.01S "$name.01S" >/dev/null || fail "library add failed"
run_cli library --library "$library" add Muster.01S >/dev/null || fail "library add again failed"
[[ -f "$scratch/work/Preise $name/bibliothek.sqlite" ]] || fail "the library is not in \"Preise $name\""
run_cli --json library --library "$library" stats | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["tenders"] == 2 and d["lines"] > 2, d
' || fail "library stats counts other tenders"
run_cli --json library --library "$library" show "$key" | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert [e["price"] for e in d["entries"]] == [13.0] * len(d["entries"]) and d["entries"], d
assert d["entries"][0]["project"] == "ZFH Im Grütacker, 8610 Uster", d
' || fail "library show of $key shows other prices"
before=$(cd "$scratch/work" && md5sum Garage.01S)
run_cli --json library --library "$library" suggest --dry-run Garage.01S | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert not d["saved"], d
lines = [l for l in d["lines"] if l["key"] == sys.argv[1] and l["action"] in ("price", "change")]
assert lines and all(l["new"] == 7.5 for l in lines), d
' "$gkey" || fail "library suggest did not plan the price of $gkey from $name.01S"
[[ $(cd "$scratch/work" && md5sum Garage.01S) == "$before" ]] || fail "library suggest --dry-run saved"
status=0
(cd "$scratch/work" && "$wine" "$root/$cli" library --library postgresql://server/preise stats) \
    >/dev/null 2>"$scratch/postgres.err" || status=$?
[[ $status == 4 ]] || fail "a PostgreSQL library ended with $status, not 4"
grep -qF "postgresql://server/preise: Diese Ausgabe kann keine PostgreSQL-Bibliothek öffnen" \
    "$scratch/postgres.err" || fail "a PostgreSQL library gave: $(cat "$scratch/postgres.err")"

bash scripts/windows-installer.sh "$build" "$qt"
echo "== the installer under wine"
# From here on the programs find only what the installer put beside them,
# and run as a user starts them: on Windows' own platform of Qt.
unset WINEPATH
"$wine" reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM /f >/dev/null 2>&1 || true
"$wine" reg delete 'HKCU\Environment' /v QT_QPA_FONTDIR /f >/dev/null 2>&1 || true
setup=$(ls build-windows/tessaro-setup-*.exe)
"$wine" "$setup" /S
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData"
installed="$appdata/Local/Programs/Tessaro"
for f in tessaro.exe tessaro-cli.exe Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll uninstall.exe; do
    [[ -f "$installed/$f" ]] || fail "the installer put no $f into $installed"
done
[[ -f "$appdata/Roaming/Microsoft/Windows/Start Menu/Programs/Tessaro.lnk" ]] ||
    fail "the installer made no start-menu entry"
# The default value of a key, as reg query shows it.
reg_value() {
    "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *(Default) *REG_[A-Z_]* *//p; s/^ *(Standard) *REG_[A-Z_]* *//p'
}
[[ $(reg_value 'HKCU\Software\Classes\.01S') == Tessaro.Document ]] || fail ".01S is not associated"
[[ $(reg_value 'HKCU\Software\Classes\.VSIA') == Tessaro.Document ]] || fail ".VSIA is not associated"

# The installed program, as a user starts it: the bill of the example into
# a PDF, which pdftotext reads here, on the Linux side.
mkdir -p "$scratch/print"
cp examples/Muster.01S examples/Muster.02S examples/Muster.01E "$scratch/print/"
(cd "$scratch/print" && "$wine" "$installed/tessaro.exe" --print-pdf bill.pdf Muster.01S) ||
    fail "the installed tessaro.exe --print-pdf failed"
pdftotext "$scratch/print/bill.pdf" "$scratch/print/bill.txt" ||
    fail "the PDF of the installed program cannot be read"
for text in "ZFH Im Grütacker, 8610 Uster" "211 111.200" "Seite 1 von"; do
    grep -qF "$text" "$scratch/print/bill.txt" || fail "the PDF of the installed program lacks \"$text\""
done
# The program registered itself where it is installed.
reg_value 'HKCU\Software\Classes\Tessaro.Document\shell\open\command' |
    grep -qF 'AppData\Local\Programs\Tessaro\tessaro.exe' ||
    fail "the installed program's open command names another program"
(cd "$scratch/print" && "$wine" "$installed/tessaro-cli.exe" info Muster.01S >/dev/null) ||
    fail "the installed tessaro-cli.exe failed"
# The installed programs have SQLite built in: the desk's own price library
# is made in the user's %APPDATA%.
desk_library="$appdata/Roaming/Tessaro/preisbibliothek.sqlite"
(cd "$scratch/print" && "$wine" "$installed/tessaro-cli.exe" library add Muster.01S >/dev/null) ||
    fail "the installed tessaro-cli.exe recorded nothing in the price library"
[[ -f "$desk_library" ]] || fail "the installed program made no price library in %APPDATA%"

# It read the hierarchy file through its private temporary folder.
temp=$("$wine" winepath -u "$("$wine" cmd /c echo %TEMP% | tr -d '\r')" | tr -d '\r')
# (Not a test's scratch folder, tessaro-test-*, which the GUI tests make there.)
private=$(find "$temp" -maxdepth 1 -name 'tessaro-*' ! -name 'tessaro-test-*' | head -n 1)
[[ -n "$private" && -d "$private" ]] || fail "the installed program made no private folder in $temp"

# Its settings live in the registry, under the key of the language.
"$wine" reg query 'HKCU\Software\Varnhold Informatik AG\Tessaro\View Settings' >/dev/null 2>&1 ||
    fail "the installed program kept no settings in the registry"

echo "== the uninstaller under wine"
"$wine" "$installed/uninstall.exe" /S
# The uninstaller copies itself away and goes on after it returns.
"$wineserver" -w
[[ ! -e "$installed" ]] || fail "the uninstaller left $(find "$installed" | head -n 3 | tr '\n' ' ')"
[[ ! -e "$appdata/Roaming/Microsoft/Windows/Start Menu/Programs/Tessaro.lnk" ]] ||
    fail "the uninstaller left the start-menu entry"
for key in 'HKCU\Software\Classes\Tessaro.Document' 'HKCU\Software\Classes\.01S' \
    'HKCU\Software\Classes\.VSIA' 'HKCU\Software\Varnhold Informatik AG' \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaro'; do
    if "$wine" reg query "$key" >/dev/null 2>&1; then
        fail "the uninstaller left the key $key"
    fi
done
[[ ! -e "$private" ]] || fail "the uninstaller left the private temporary folder $private"
# The company's prices are the user's data, as the tenders are: they stay.
[[ -f "$desk_library" ]] || fail "the uninstaller removed the user's price library"
echo "test-windows.sh: all passed"
