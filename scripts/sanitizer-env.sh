# The environment the sanitizer build's tests run in; sourced by the scripts
# that run them.
# Leak checking is on; tests/lsan.supp names the few blocks that Qt and the
# system libraries leave behind by themselves.
# The runtime's own record of dynamic TLS is off: it guesses where a module's
# block begins from the 16 bytes before it whenever the block starts 16 bytes
# into a page, and those are an allocator header, so the leak check at exit
# then scans a bogus range and its tracer crashes ("Tracer caught signal 11").
# The blocks stay roots all the same, as the leak check counts whatever the
# dynamic linker allocates as reachable.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
# Some tests run the program as another user (the installed game as nobody),
# who may not enter the checkout (a clone in a folder of mode 0700): the
# runtime reads a copy that every user may read, replaced whole each time.
suppressions="${TMPDIR:-/tmp}/vorlo-lsan-$(id -u).supp"
suppressions_new=$(mktemp "$suppressions.XXXXXX")
cp "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/lsan.supp" "$suppressions_new"
chmod 644 "$suppressions_new"
mv -f "$suppressions_new" "$suppressions"
unset suppressions_new
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# On Wayland, Qt would start the EGL driver only to offer window decorations,
# which none of the program's windows shows; what that driver allocates the
# leak checker cannot name once it is unloaded again.
export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
