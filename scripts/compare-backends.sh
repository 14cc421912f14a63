#!/usr/bin/env bash
# Compares the portable extended arithmetic with the x87 one, on an x86 machine:
#   1. bit identity of every basic operation, conversion and comparison on
#      PAIRS random and boundary operand pairs (default ten million), with
#      the transcendental steps checked for identity too, and the steps on
#      64-bit reals (sum, difference, product, quotient, square root with a
#      64-bit result) on as many random and constructed operand pairs;
#   2. the whole engine on CASES generated formulas with arguments (default a
#      million) through the differential driver, portable against x87, every
#      result compared in full (--identical: the transcendental cases too).
#
#   scripts/compare-backends.sh [PAIRS] [CASES] [SEED]
#
# Exit status 0 when both agree as they must, 1 otherwise.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-10000000}"
cases="${2:-1000000}"
seed="${3:-1}"
build="${BUILD_DIR:-$root/build-compare}"
cmake -S "$root" -B "$build" -G Ninja -DVELMORA_BUILD_GUI=OFF -DVELMORA_EXTENDED=x87 >/dev/null
cmake --build "$build" --target extended_identity_tests --parallel "$(nproc)"
status=0
echo "== basic operations and conversions, $pairs operand pairs"
VELMORA_IDENTITY_PAIRS="$pairs" VELMORA_DOUBLE_STEP_PAIRS="$pairs" "$build/tests/values/extended_identity_tests" || status=1
echo "== the engine, $cases generated cases (seed $seed)"
"$root/fuzz/differential/run.sh" --backends "$cases" "$seed" --identical || status=1
exit "$status"
