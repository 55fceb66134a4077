# The environment the sanitizer build's tests run in; sourced by the scripts
# that run them.
# Leak checking is on; tests/lsan.supp names the few blocks that Qt and the
# system libraries leave behind by themselves.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# On Wayland, Qt would start the EGL driver only to offer window decorations,
# which none of the program's windows shows; what that driver allocates the
# leak checker cannot name once it is unloaded again.
export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
