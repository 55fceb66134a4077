#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build-release -DCMAKE_BUILD_TYPE=Release -DVORLO_BUILD_TESTS=OFF -DVORLO_BUILD_BENCH=OFF
exec "$root/build-release/bin/Vorlo"
