#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the normal build, then
# the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh

# Formatting is part of a clean build.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || true)
if [ ${#sources[@]} -gt 0 ]; then
    clang-format --dry-run --Werror "${sources[@]}"
fi

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The end-to-end tests drive real windows against the clock: they run one at
# a time, after the rest, so that no other test starves them of processor time.
# The monkey (label soak) runs only on the sanitizer build, at the end.
run_tests() {
    ctest --test-dir "$1" --output-on-failure --parallel "$jobs" --timeout "$2" -LE 'e2e|soak'
    ctest --test-dir "$1" --output-on-failure --timeout "$2" -L e2e
}

run_tests build 600

# A short run of the settings-file fuzzer (clang's libFuzzer), on a copy of
# the committed corpus; bounded in time.
if command -v clang++ >/dev/null; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLO_BUILD_BENCH=OFF >/dev/null
    cmake --build "$root/build-fuzz" --parallel "$jobs" --target profile_fuzz
    found=$(mktemp -d)
    "$root/build-fuzz/bin/profile_fuzz" "$found" "$root/tests/fuzz/corpus" \
        -max_total_time=30 -max_len=1024 -artifact_prefix="$root/build-fuzz/" 2>&1 | tail -n 1
    rm -rf "$found"
fi

# Leak checking is on; tests/lsan.supp names the few blocks that Qt and the
# system libraries leave behind by themselves.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVORLO_SANITIZE=ON -DVORLO_BUILD_BENCH=OFF
run_tests build-asan 900
# Three minutes of random real input on the real window, with a fixed seed.
ctest --test-dir build-asan --output-on-failure -L soak

