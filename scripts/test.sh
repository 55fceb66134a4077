#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the normal build, then
# the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# the fuzzers and the monkey. Each step prints its duration ("== step: N s").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh

# Under CI=true nothing is skipped: what a step needs must be there.
ci=${CI:-false}
skip() {
    if [ "$ci" = true ]; then
        echo "error: $1" >&2
        exit 1
    fi
    echo "note: $1; skipped" >&2
}

jobs=$(nproc)
source "$root/scripts/suites.sh"
export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
started=$SECONDS

# step NAME COMMAND...: runs a step in the foreground and prints its time.
step() {
    local name=$1 begin=$SECONDS
    shift
    "$@"
    echo "== $name: $((SECONDS - begin)) s"
}

# Steps in the background: their output goes to a log, shown once they end.
declare -A background_pids
background() {
    local name=$1
    shift
    set -m # a process group of its own, so that it can be ended whole
    (
        begin=$SECONDS
        "$@"
        echo "== $name: $((SECONDS - begin)) s (in the background)"
    ) >"$logs/$name.log" 2>&1 &
    background_pids[$name]=$!
    set +m
}
finish() {
    local name=$1 status=0
    wait "${background_pids[$name]}" || status=$?
    unset "background_pids[$name]"
    cat "$logs/$name.log"
    if [ "$status" -ne 0 ]; then
        echo "error: $name failed" >&2
        exit "$status"
    fi
}
# On a failure, what still runs in the background goes too.
end_background() {
    for pid in "${background_pids[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    rm -rf "$logs"
}
trap end_background EXIT

format_check() {
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t sources < <(git ls-files '*.cpp' '*.h')
        clang-format --dry-run --Werror "${sources[@]}"
        # Every body of an if, else, for, while and do in braces, which
        # clang-format 14 cannot insert itself.
        python3 "$root/scripts/check-braces.py" "${sources[@]}"
    else
        skip "not a git checkout: the format check needs its file list"
    fi
}

# ctest lists a build's GoogleTest cases when it first reads its test files,
# and writes each list as it goes: two runs that start together in one build
# folder can read each other's half-written list. One run lists them first.
list_tests() {
    ctest --test-dir "$1" --show-only >/dev/null
}

# Every benchmark once, briefly, so that none of them rots.
benchmarks() {
    for bench in build/bin/*_bench; do
        "$bench" --benchmark_min_time=0.01 >/dev/null
    done
}

# Short runs of the fuzzers (clang's libFuzzer) of the settings file and of
# the card pictures, side by side, each on a copy of its committed corpus.
fuzz() {
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLO_BUILD_BENCH=OFF >/dev/null
    cmake --build "$root/build-fuzz" --parallel "$jobs" --target profile_fuzz bmp_fuzz
    local settings pictures
    settings=$(mktemp -d)
    pictures=$(mktemp -d)
    "$root/build-fuzz/bin/profile_fuzz" "$settings" "$root/tests/fuzz/corpus" \
        -max_total_time=30 -max_len=1024 -artifact_prefix="$root/build-fuzz/" \
        >"$logs/profile_fuzz.txt" 2>&1 &
    local profile=$!
    "$root/build-fuzz/bin/bmp_fuzz" "$pictures" "$root/tests/fuzz/bmp_corpus" \
        -max_total_time=30 -max_len=8192 -artifact_prefix="$root/build-fuzz/" \
        >"$logs/bmp_fuzz.txt" 2>&1 &
    local bmp=$! status=0
    wait "$profile" || status=$?
    wait "$bmp" || status=$?
    tail -n 1 "$logs/profile_fuzz.txt" "$logs/bmp_fuzz.txt"
    rm -rf "$settings" "$pictures"
    return "$status"
}

step "format check" format_check

# Release, the build the benchmarks are meant for; the tests run on it too.
# A clean clone builds everything from nothing: in unity batches that takes
# a fifth less processor time than file by file.
unity=-DCMAKE_UNITY_BUILD=ON
step "release build" scripts/build.sh build -DCMAKE_BUILD_TYPE=Release "$unity"

# While the release build's tests run, the fuzzers and the sanitizer build
# take the processor time they leave; the build yields to the tests.
if command -v clang++ >/dev/null; then
    background fuzzing fuzz
else
    skip "clang++ is missing: the fuzz run needs it"
fi
background "sanitizer build" nice -n 19 scripts/build.sh build-asan \
    -DCMAKE_BUILD_TYPE=Debug -DVORLO_SANITIZE=ON -DVORLO_BUILD_BENCH=OFF "$unity"
list_tests build
step "release unit and widget tests" run_suite build unit "$jobs"
step "release end-to-end tests" run_suite build e2e "$jobs"
step "benchmarks" benchmarks
[ -n "${background_pids[fuzzing]:-}" ] && finish fuzzing
finish "sanitizer build"
step "release sound tests" run_suite build sound "$jobs"

# Leak checking on, and the rest the sanitizer build's tests need.
source "$root/scripts/sanitizer-env.sh"
list_tests build-asan
# Three minutes of random real input on the real window, with a fixed seed,
# beside the sanitizer build's other tests.
background monkey ctest --test-dir build-asan --output-on-failure -L soak
step "sanitizer unit and widget tests" run_suite build-asan unit "$jobs"
step "sanitizer end-to-end tests" run_suite build-asan e2e "$jobs"
finish monkey
step "sanitizer sound tests" run_suite build-asan sound "$jobs"
echo "== all: $((SECONDS - started)) s"
