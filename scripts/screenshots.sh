#!/usr/bin/env bash
# Renders the main window with the bundled example tender in German, French
# and Italian into docs/main-window-de.png, -fr.png and -it.png. Needs no
# display: the program draws itself with Qt's offscreen platform.
#
#   bash scripts/screenshots.sh [BUILD_FOLDER]   (default build-release, as
#                                                 scripts/run.sh builds it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

program="${1:-build-release}/src/tessaro"
if [[ ! -x "$program" ]]; then
    echo "$program is not built: run scripts/run.sh first, or name a build folder" >&2
    exit 1
fi

# A home of its own, so that the runs neither register the program with the
# user's desktop nor add the example to the user's recent files.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for language in de fr it; do
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES \
        HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
        LANG="${language}_CH.UTF-8" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        "$program" --screenshot "docs/main-window-$language.png" examples/Muster.01S
    echo "docs/main-window-$language.png"
done
