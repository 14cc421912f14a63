#!/bin/sh
# The correctly rounded trigonometric steps against MPFR at 256 bits, with a
# million random operands per step (sine, cosine, tangent, the angle of a
# point) instead of the suite's few thousand, on the backend of the given
# build (on x86 both backends' steps run in one test binary).
#
#   scripts/check-trigonometry.sh [build-dir] [samples]
set -eu
build=${1:-build}
samples=${2:-1000000}
cmake --build "$build" --target values_tests
VELMORA_TRIG_SAMPLES=$samples "$build/tests/values/values_tests" --gtest_filter='Trigonometry.*'
