#!/usr/bin/env bash
# Installs what is needed, builds and starts the calculator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${BUILD_DIR:-$root/build}"
# Only the calculator and what it links: the tests are scripts/test.sh's
# business. A build directory configured without the window gets velmora-eval.
target=velmora
if grep -qs '^VELMORA_BUILD_GUI:BOOL=OFF$' "$build/CMakeCache.txt"; then
  target=velmora-eval
fi
BUILD_TARGETS="$target" "$root/scripts/build.sh"
if [ -x "$build/src/calculator/velmora" ]; then
  program="$build/src/calculator/velmora"
  # The calculator is a window: it needs an X11 or Wayland display.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    if command -v xvfb-run >/dev/null 2>&1; then
      echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are empty);" \
           "starting velmora on a virtual X server with xvfb-run, where its window is not visible." >&2
      exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
    fi
    echo "run.sh: velmora shows a window and needs a display, but DISPLAY and WAYLAND_DISPLAY are empty." >&2
    echo "run.sh: run it on a desktop session, or install xvfb (apt-get install xvfb) to run it on a" \
         "virtual X server." >&2
    exit 1
  fi
  exec "$program" "$@"
fi
# Without the window: the range for the initial figures.
exec "$build/src/tools/velmora-eval" "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )" 1 -90 433 20
