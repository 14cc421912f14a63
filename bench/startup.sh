#!/usr/bin/env bash
# Start-up of the calculator on a virtual X server (Xvfb): the time from
# process start to the window being mapped, and the resident memory (VmRSS)
# one second after that; each run on its own and the median of the runs.
#
#   bench/startup.sh [PROGRAM]
#
# PROGRAM defaults to $BUILD_DIR/src/calculator/velmora (BUILD_DIR: build).
# RUNS sets the number of runs (default 5). Needs xvfb-run, xev and xwininfo
# (VELMORA_BENCH=1 scripts/install-deps.sh installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-${BUILD_DIR:-$root/build}/src/calculator/velmora}"
runs="${RUNS:-5}"

if [ ! -x "$program" ]; then
  echo "startup.sh: no program at $program; build it first:" >&2
  echo "  cmake -S . -B build -G Ninja && cmake --build build --target velmora" >&2
  exit 1
fi
for tool in xvfb-run xauth Xvfb xev xwininfo stdbuf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "startup.sh: $tool is missing; install it with: VELMORA_BENCH=1 scripts/install-deps.sh" >&2
    exit 1
  fi
done

# A virtual X server of our own, with its own authority file: the script
# runs again inside xvfb-run, which picks a free display.
if [ -z "${VELMORA_STARTUP_SERVER:-}" ]; then
  VELMORA_STARTUP_SERVER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$program"
fi
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

work="$(mktemp -d)"
watch_pid=""
app_pid=""
cleanup() {
  for pid in "$app_pid" "$watch_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Microseconds since the epoch, from the shell's own clock (no process).
now_us() { local t=$EPOCHREALTIME; echo "${t/./}"; }

# One run: sets run_us (microseconds to the map) and run_rss (VmRSS in kB).
run_once() {
  local events="$work/events" line window t0 t1
  rm -f "$events"
  mkfifo "$events"
  # Every window mapped on the screen (there is no window manager, so the
  # program's top-level window is a child of the root window).
  stdbuf -oL xev -root -event substructure >"$events" 2>/dev/null &
  watch_pid=$!
  exec 4<"$events"
  sleep 0.3  # until xev has selected its events

  t0=$(now_us)
  "$program" >"$work/program.log" 2>&1 &
  app_pid=$!
  t1=""
  local waited=0 status
  while [ -z "$t1" ] && [ "$waited" -lt 20 ]; do
    status=0
    read -r -t 1 line <&4 || status=$?
    if [ "$status" -gt 128 ]; then  # a second without an event
      waited=$((waited + 1))
      kill -0 "$app_pid" 2>/dev/null || break
    elif [ "$status" -ne 0 ]; then  # xev ended
      break
    elif [[ $line == MapNotify* ]]; then
      t1=$(now_us)
      read -r -t 5 line <&4
      window="${line##*window }"
      window="${window%%,*}"
    fi
  done
  if [ -z "$t1" ]; then
    echo "startup.sh: the program mapped no window; its output:" >&2
    cat "$work/program.log" >&2
    exit 1
  fi
  if ! xwininfo -id "$window" | grep -q '"Velmora"'; then
    echo "startup.sh: the window mapped first ($window) is not the calculator's" >&2
    exit 1
  fi
  sleep 1
  if [ ! -r "/proc/$app_pid/status" ]; then
    echo "startup.sh: the program ended within a second of showing its window; its output:" >&2
    cat "$work/program.log" >&2
    exit 1
  fi
  run_rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")

  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  kill "$watch_pid"
  wait "$watch_pid" 2>/dev/null || true
  watch_pid=""
  exec 4<&-
  run_us=$((t1 - t0))
}

median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

echo "$program on Xvfb $DISPLAY, $runs runs"
: >"$work/results"
for i in $(seq "$runs"); do
  run_once
  echo "$run_us $run_rss" >>"$work/results"
  echo "run $i: window mapped after $(ms "$run_us") ms, VmRSS one second later $run_rss kB"
done
echo "median: window mapped after $(ms "$(cut -d' ' -f1 "$work/results" | median)") ms," \
     "VmRSS $(cut -d' ' -f2 "$work/results" | median) kB"
