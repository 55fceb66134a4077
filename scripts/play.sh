#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release -DVORLO_BUILD_TESTS=OFF -DVORLO_BUILD_BENCH=OFF
if [ -x "$root/build/bin/Vorlo" ]; then
    exec "$root/build/bin/Vorlo"
fi
echo "The game's window is not built yet; the rules and their tests are." >&2
exit 1
