#!/usr/bin/env bash
# Installs what is needed, builds and starts the calculator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
if [ -x "$build/src/calculator/velmora" ]; then
  exec "$build/src/calculator/velmora" "$@"
fi
# Without the window: the range for the initial figures.
exec "$build/src/tools/velmora-eval" "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )" 1 -90 433 20
