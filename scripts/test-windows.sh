#!/usr/bin/env bash
# Cross-builds the core, tessaro-cli and the core tests for 64-bit Windows
# with mingw-w64 and runs them under wine: the core test suite, then the
# command-line tool on the example tender, on a one-file tender and on a
# tender whose name is not ASCII ("Grütacker.01S"): list, price, pack and
# unpack, and the example's bill exported as XLSX and CSV and read back with
# import-prices --dry-run, as a TSV price list is. Fails when a test fails or
# the tool's output or files are wrong.
#
#   bash scripts/test-windows.sh
#
# The libraries for Windows are built once into build-windows/deps
# (scripts/windows-deps.sh); the build is build-windows/build. The GUI is
# not built for Windows. A wine prefix of its own in a scratch folder is
# removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/windows-deps.sh
cmake -S . -B build-windows/build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
    -DTESSARO_GUI=OFF -DTESSARO_BUILD_BENCH=OFF >/dev/null
cmake --build build-windows/build --target tessaro-cli tessaro_core_tests

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-windows.XXXXXX")
trap 'wineserver_stop; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
wineserver_stop() { WINEPREFIX="$scratch/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true; }
# Tests and the tool must not see the build machine's home or settings.
# Wine reads the command line in the locale's character set: UTF-8, German.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

echo "== core tests under wine"
# The test data are read through wine's Z: drive, which maps the Linux root.
"$wine" build-windows/build/tests/tessaro_core_tests.exe --gtest_brief=1 2>&1 |
    grep -v 'rundll32\|configuration in\|created the configuration' | tee "$scratch/tests.log"
grep -q '^\[  PASSED  \]' "$scratch/tests.log"
if grep -q '^\[  FAILED  \]' "$scratch/tests.log"; then
    echo "test-windows.sh: core tests failed" >&2
    exit 1
fi
grep -E "^\[  SKIPPED \] [0-9]+ tests" "$scratch/tests.log" | sed "s/^/on Windows: /" || true

cli=build-windows/build/src/cli/tessaro-cli.exe
# Runs tessaro-cli.exe in the folder of the tenders; CR LF line ends of the
# Windows console become LF, so that the output compares as on Linux.
run_cli() {
    (cd "$scratch/work" && "$wine" "$root/$cli" "$@") | tr -d '\r'
}
fail() {
    echo "test-windows.sh: $*" >&2
    exit 1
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
assert lines and all(l["key"] == sys.argv[1] and l["new"] == sys.argv[2] for l in lines), d
' "$key" "${source##*:}" || fail "import-prices --dry-run of ${source%%:*} planned other prices"
done
[[ $(cd "$scratch/work" && md5sum Muster.01S Muster.02S Muster.01E) == "$before" ]] ||
    fail "import-prices --dry-run changed the example"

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
echo "test-windows.sh: all passed"
