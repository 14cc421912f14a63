#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
# SANITIZE=address,undefined builds into build-asan with those sanitizers.
# Arguments go to cmake, as in
#   BUILD_DIR=build-portable ./scripts/test.sh -DVELMORA_EXTENDED=portable
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

args=("$@")
if [ -n "${SANITIZE:-}" ]; then
  export BUILD_DIR="${BUILD_DIR:-$root/build-asan}"
  args+=(-DVELMORA_SANITIZE="$SANITIZE" -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
fi
"$root/scripts/build.sh" "${args[@]}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure --timeout 900 -j "$(nproc)"
