#!/usr/bin/env bash
# Processor use of the game at 1920 x 1080 (d = 1) and 3840 x 2160 (d = 2):
# idle on the table for five seconds, then during the deal that "Start"
# begins, read from /proc/<pid>/stat (user + system time) on a private Xvfb.
#
#   bench/screens/processor_use.sh BUILD_DIR
#
# Needs Xvfb, xrdb and xdotool; the sound stays off. With SHOT=PREFIX set, a
# screenshot of each table after its deal is saved as PREFIX-WIDTH.png.
set -euo pipefail
bin="${1:?usage: $0 BUILD_DIR}/bin"
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() { # WIDTH HEIGHT DPI
    local w=$1 h=$2 dpi=$3 d display dir xvfb game
    d=$(awk "BEGIN{print $dpi / 96}")
    dir=$(mktemp -d)
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${w}x${h}x24" -dpi "$dpi" -nolisten tcp -noreset \
        >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 15 display <&"$fd"
    display=":$display"
    echo "Xft.dpi: $dpi" | DISPLAY=$display xrdb -nocpp -merge
    cp "$bin/Vorlo" "$bin/libSkalo.so" "$dir/"
    printf '[Setup]\nPRZ=1.5\nTon=0\n' >"$dir/BL13~.ini"
    env -u QT_ENABLE_HIGHDPI_SCALING -u QT_SCALE_FACTOR DISPLAY="$display" \
        QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir" PULSE_SERVER="$dir/none" \
        "$dir/Vorlo" >/dev/null 2>&1 &
    game=$!
    local window=""
    for _ in $(seq 50); do
        window=$(DISPLAY=$display xdotool search --name '^Vorlo \(13\)$' 2>/dev/null | head -1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
    DISPLAY=$display xdotool windowfocus --sync "$window"
    sleep 2
    local t0 t1 t2
    t0=$(cpu_ticks "$game")
    sleep 5
    t1=$(cpu_ticks "$game")
    # The start button's centre: (960, 1020) on the 1920 x 1080 table, times d.
    DISPLAY=$display xdotool mousemove --sync "$(awk "BEGIN{print int(960 * $d)}")" \
        "$(awk "BEGIN{print int(1020 * $d)}")"
    DISPLAY=$display xdotool click 1
    sleep 4
    t2=$(cpu_ticks "$game")
    [ -n "${SHOT:-}" ] && DISPLAY=$display xwd -root -silent | convert xwd:- "$SHOT-$w.png"
    awk -v w="$w" -v h="$h" -v d="$d" -v a="$t0" -v b="$t1" -v c="$t2" -v tick="$tick" 'BEGIN {
        printf "%dx%d d=%s: idle %.1f %% of a core, during the deal %.1f %%\n",
               w, h, d, 100 * (b - a) / tick / 5, 100 * (c - b) / tick / 4 }'
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    exec {fd}<&-
    rm -rf "$dir"
}

measure 1920 1080 96
measure 3840 2160 192
