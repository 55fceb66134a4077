#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the normal build, then
# the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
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

# Formatting is part of a clean build.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
    clang-format --dry-run --Werror "${sources[@]}"
else
    skip "not a git checkout: the format check needs its file list"
fi

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Release, the build the benchmarks are meant for; the tests run on it too.
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
# The end-to-end tests drive real windows against the clock: they run one at
# a time, after the rest, so that no other test starves them of processor time.
# The monkey (label soak) runs only on the sanitizer build, at the end.
run_tests() {
    ctest --test-dir "$1" --output-on-failure --parallel "$jobs" --timeout "$2" -LE 'e2e|soak'
    ctest --test-dir "$1" --output-on-failure --timeout "$2" -L e2e
}

run_tests build 600

# Every benchmark once, briefly, so that none of them rots.
for bench in build/bin/*_bench; do
    "$bench" --benchmark_min_time=0.01 >/dev/null
done

# Short runs of the fuzzers (clang's libFuzzer) of the settings file and of
# the card pictures, each on a copy of its committed corpus; bounded in time.
if ! command -v clang++ >/dev/null; then
    skip "clang++ is missing: the fuzz run needs it"
else
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLO_BUILD_BENCH=OFF >/dev/null
    cmake --build "$root/build-fuzz" --parallel "$jobs" --target profile_fuzz bmp_fuzz
    found=$(mktemp -d)
    "$root/build-fuzz/bin/profile_fuzz" "$found" "$root/tests/fuzz/corpus" \
        -max_total_time=30 -max_len=1024 -artifact_prefix="$root/build-fuzz/" 2>&1 | tail -n 1
    rm -rf "$found"
    # The BMP reader of the card pictures, the other input from outside.
    found=$(mktemp -d)
    "$root/build-fuzz/bin/bmp_fuzz" "$found" "$root/tests/fuzz/bmp_corpus" \
        -max_total_time=30 -max_len=8192 -artifact_prefix="$root/build-fuzz/" 2>&1 | tail -n 1
    rm -rf "$found"
fi

# Leak checking on, and the rest the sanitizer build's tests need.
source "$root/scripts/sanitizer-env.sh"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVORLO_SANITIZE=ON -DVORLO_BUILD_BENCH=OFF
run_tests build-asan 900
# Three minutes of random real input on the real window, with a fixed seed.
ctest --test-dir build-asan --output-on-failure -L soak

