#!/usr/bin/env bash
# The correctly rounded steps y log2 x and 2^f - 1 against their independent
# reference (MPFR at 320 bits and more, by other formulas): specials, exact
# ties, hard cases and SAMPLES random operands per step (default a million),
# on every backend the build has (the shared code, the portable backend and,
# on x86, the x87 one). Prints how many results are not correctly rounded
# (must be 0) and how often the certain last step ran.
#
#   scripts/check-transcendentals.sh [SAMPLES]      (BUILD_DIR, default build-check)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
samples="${1:-1000000}"
build="${BUILD_DIR:-$root/build-check}"
cmake -S "$root" -B "$build" -G Ninja -DVELMORA_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target values_tests
VELMORA_REFERENCE_SAMPLES="$samples" "$build/tests/values/values_tests" --gtest_filter='CorrectLog2Exp2.*'
