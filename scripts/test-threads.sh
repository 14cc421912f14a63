#!/usr/bin/env bash
# The batch's threads under ThreadSanitizer: velmora-eval and the tools'
# tests built with it into build-tsan (no window), and the tests that run
# batches, with and without helper threads, run. A data race fails them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
export BUILD_DIR="${BUILD_DIR:-$root/build-tsan}"
BUILD_TARGETS="tools_tests velmora-eval" "$root/scripts/build.sh" \
  -DVELMORA_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_GUI=OFF
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}"
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 900 -j "$(nproc)" \
  -R '^(BatchMode|VelmoraEvalCli|LineReader|FdOutput)\.'
