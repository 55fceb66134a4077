#!/usr/bin/env bash
# Runs the tests over and over under load, to find the ones that fail only
# now and then: the unit and widget tests of each build N times at full
# parallelism, and optionally the end-to-end tests M times, while busy loops
# keep half the processors occupied. Prints every test that failed with how
# often it did, and exits non-zero if any did. Builds nothing: build first
# (scripts/test.sh, or scripts/build.sh for one build).
#
#   scripts/stress.sh [--runs N] [--e2e-runs M] [--builds build,build-asan]
#                     [--load on|off] [--jobs J]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/scripts/suites.sh"

runs=5
e2e_runs=0
builds=build,build-asan
load=on
jobs=$(nproc)
usage() {
    sed -n '/^#   /s/^#   //p' "$0" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=${2:?}; shift 2 ;;
    --e2e-runs) e2e_runs=${2:?}; shift 2 ;;
    --builds) builds=${2:?}; shift 2 ;;
    --load) load=${2:?}; shift 2 ;;
    --jobs) jobs=${2:?}; shift 2 ;;
    *) usage ;;
    esac
done
[[ $runs =~ ^[0-9]+$ && $e2e_runs =~ ^[0-9]+$ && $jobs =~ ^[1-9][0-9]*$ ]] || usage
[[ $load = on || $load = off ]] || usage
IFS=, read -r -a build_dirs <<<"$builds"
for dir in "${build_dirs[@]}"; do
    if [ ! -f "$dir/CTestTestfile.cmake" ]; then
        echo "error: $dir is not a build folder; build it first" >&2
        exit 2
    fi
done

# The load: busy loops on half the processors, ended however this script ends.
loaders=()
stop_load() {
    for pid in "${loaders[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${loaders[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    loaders=()
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ "$load" = on ]; then
    for _ in $(seq $(($(nproc) / 2))); do
        (while :; do :; done) &
        loaders+=($!)
    done
fi

export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d "${TMPDIR:-/tmp}/vorlo-stress.XXXXXX")
declare -A failures=()
failed_runs=0

# run_once DIR SUITE N: the Nth run of one suite (scripts/suites.sh); adds
# each test it reports failed (a time-out included) to the tally under the
# build's name. The output of a failed run is kept.
run_once() {
    local dir=$1 suite=$2 name=$2-$3 log
    log="$logs/$(basename "$dir")-$name.log"
    local list="$dir/Testing/Temporary/LastTestsFailed.log"
    rm -f "$list"
    # A sanitizer build runs in the environment scripts/test.sh gives it.
    if (
        if sanitized "$dir"; then
            source "$root/scripts/sanitizer-env.sh"
        fi
        run_suite "$dir" "$suite" "$jobs"
    ) >"$log" 2>&1; then
        rm -f "$log"
        echo "$dir $name: passed"
        return
    fi
    failed_runs=$((failed_runs + 1))
    local count=0 key
    if [ -s "$list" ]; then
        while IFS= read -r line; do
            key="$dir: ${line#*:}"
            failures[$key]=$((${failures[$key]:-0} + 1))
            count=$((count + 1))
        done <"$list"
    else
        key="$dir: ctest itself failed"
        failures[$key]=$((${failures[$key]:-0} + 1))
    fi
    echo "$dir $name: $count failed, output in $log"
}

for dir in "${build_dirs[@]}"; do
    for i in $(seq "$runs"); do
        run_once "$dir" unit "$i"
    done
    # The end-to-end tests as scripts/test.sh runs them: the sound tests
    # after the others, beside no other test.
    for i in $(seq "$e2e_runs"); do
        run_once "$dir" e2e "$i"
        run_once "$dir" sound "$i"
    done
done

echo
if [ ${#failures[@]} -eq 0 ]; then
    echo "stress: every run passed (load $load)"
    rmdir "$logs"
    exit 0
fi
echo "stress: $failed_runs runs failed (load $load); tests that failed, with how often:"
for key in "${!failures[@]}"; do
    printf '%5d  %s\n' "${failures[$key]}" "$key"
done | sort -rn
echo "the output of the failed runs: $logs"
exit 1
