#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (core and fuzzers only, no Qt) and
# runs each of them for a while on a scratch copy of its seed corpus.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 60)
#
# Prints one line per target with the number of runs and the result, and
# exits non-zero when any target crashed, hung, ran out of memory or failed
# to start. The committed corpus under fuzz/corpus is never changed. Crash
# inputs and logs are kept in the scratch folder the script names; it is
# removed when every target passed.
#
# Environment: FUZZ_TARGETS="fuzz_record fuzz_unpack" runs only those;
# FUZZ_KEEP=1 keeps the scratch folder (with the grown corpora) in any case.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bash scripts/fuzz.sh [SECONDS_PER_TARGET]" >&2
    exit 1
fi
for tool in clang clang++ cmake ninja; do
    if ! command -v "$tool" >/dev/null; then
        echo "fuzz.sh: $tool is missing (bash scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARO_FUZZ=ON -DTESSARO_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzzers

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-fuzz-run.XXXXXX")
# The targets that write files work in a folder of their own; in memory when
# there is /dev/shm, where the sync after every file costs nothing.
if [[ -d /dev/shm && -w /dev/shm ]]; then
    files=$(mktemp -d /dev/shm/tessaro-fuzz-files.XXXXXX)
else
    files="$scratch/files"
    mkdir -p "$files"
fi
keep=${FUZZ_KEEP:-0}
cleanup() {
    rm -rf "$files"
    if [[ "$keep" == 1 ]]; then
        echo "fuzz.sh: scratch folder kept: $scratch"
    else
        rm -rf "$scratch"
    fi
}
trap cleanup EXIT

targets=${FUZZ_TARGETS:-$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')}
echo "fuzz.sh: ${seconds}s per target; crash inputs and logs go to $scratch"
failed=0
for target in $targets; do
    corpus="$scratch/corpus/$target"
    artifacts="$scratch/artifacts/$target"
    log="$scratch/$target.log"
    mkdir -p "$corpus" "$artifacts" "$files/$target" "$scratch/tmp/$target"
    cp fuzz/corpus/"$target"/* "$corpus"/

    status=0
    TESSARO_FUZZ_SCRATCH="$files/$target" TMPDIR="$scratch/tmp/$target" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    artifact=$(ls "$artifacts" | head -n 1)
    if [[ $status -eq 0 && -z "$artifact" ]]; then
        result=ok
    else
        failed=1
        keep=1
        case "$artifact" in
            crash-*) result="CRASH $artifacts/$artifact" ;;
            timeout-*) result="HANG $artifacts/$artifact" ;;
            oom-*) result="OUT OF MEMORY $artifacts/$artifact" ;;
            leak-*) result="LEAK $artifacts/$artifact" ;;
            "") result="FAILED (exit $status), see $log" ;;
            *) result="FAILED $artifacts/$artifact" ;;
        esac
    fi
    printf '%-22s %10s runs  %s\n' "$target" "${runs:-?}" "$result"
    if [[ "$result" != ok ]]; then
        # What went wrong, where in our code, and how to see it again.
        grep -E 'check failed|ERROR:|SUMMARY:| in (tessaro::|LLVMFuzzerTestOneInput)' "$log" |
            head -n 16 | sed 's/^/    /' || true
        [[ -n "$artifact" ]] && echo "    again: build-fuzz/fuzz/$target $artifacts/$artifact"
    fi
done

if [[ $failed -ne 0 ]]; then
    echo "fuzz.sh: a target failed; its input and log are in $scratch" >&2
    exit 1
fi
