# shellcheck shell=bash
# The test suites of a build as the test command runs them; sourced by
# scripts/test.sh and scripts/stress.sh, so that the stress runs just what
# the gate runs.

# Whether the build in DIR is the sanitizer build.
sanitized() {
    grep -q '^VORLO_SANITIZE:BOOL=ON' "$1/CMakeCache.txt" 2>/dev/null
}

# run_suite DIR SUITE JOBS: one suite of the build in DIR, for JOBS processors.
#   unit   the unit and widget tests, JOBS at once;
#   e2e    the end-to-end tests but the sound tests; they mostly wait for
#          windows, servers and sounds, so more of them run at once than a
#          small machine has processors;
#   sound  the sound tests, one at a time: they record a real sound server
#          against the clock, so they run while nothing else of the test
#          command does.
# A test may take 600 s, or 900 s in the slower sanitizer build. The monkey
# (label soak) is in none of them.
run_suite() {
    local dir=$1 suite=$2 jobs=$3 timeout=600 selection
    sanitized "$dir" && timeout=900
    case $suite in
    unit) selection=(--parallel "$jobs" -LE 'e2e|soak') ;;
    e2e) selection=(--parallel $((jobs < 4 ? 3 : jobs / 2)) -L e2e -E '^Sound') ;;
    sound) selection=(-L e2e -R '^Sound') ;;
    *)
        echo "error: no test suite '$suite'" >&2
        return 2
        ;;
    esac
    ctest --test-dir "$dir" --output-on-failure --timeout "$timeout" "${selection[@]}"
}
