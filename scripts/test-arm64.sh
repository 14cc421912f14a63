#!/usr/bin/env bash
# Cross-builds Velmora for arm64 with Debian's cross compiler into
# ${BUILD_DIR:-build-arm64} and runs every test under qemu-user: ctest starts
# each test program through qemu-aarch64. Installs what it needs first (the
# cross compiler, qemu-user and Debian's arm64 libraries, with the
# architecture arm64 added to dpkg). Extra arguments go to cmake, such as
# -DVELMORA_BUILD_GUI=OFF for the core, velmora-eval and their tests alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build-arm64}"
export VELMORA_ARM64=1
"$root/scripts/test.sh" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" "$@"

# The figure of the range formula, from the arm64 program as a user runs it.
program="$BUILD_DIR/src/tools/velmora-eval"
readelf -h "$program" | grep -q 'Machine: *AArch64' || { echo "test-arm64.sh: $program is not an arm64 program" >&2; exit 1; }
range="$(qemu-aarch64 "$program" "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )" 1 -90 433 20)"
echo "arm64 velmora-eval under qemu-aarch64: $range"
[ "$range" = 0.183447629266578 ]
