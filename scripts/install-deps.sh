#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Packages already present are not fetched again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libedit-dev libbsd-dev tmux libmpfr-dev
  googletest libgtest-dev libgmock-dev
  qt6-base-dev libgl-dev libxcb1-dev
  xvfb xauth fonts-dejavu-core fontconfig
  groff-base man-db dpkg-dev appstream desktop-file-utils librsvg2-bin
  x11-utils dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  qt6-translations-l10n openbox
  qt6-wayland weston xdotool imagemagick xclip x11-xkb-utils x11-xserver-utils
)
# The package test: lintian, and a parser of Debian's copyright format.
packages+=(lintian python3-debian)
if [ "${VELMORA_BENCH:-}" = 1 ]; then
  packages+=(x11-utils)  # xev and xwininfo, for bench/startup.sh
  packages+=(libbenchmark-dev libmuparser-dev)
fi
if [ "${VELMORA_ARM64:-}" = 1 ]; then
  # Cross-building for arm64 and running it under user-mode emulation
  # (scripts/test-arm64.sh); the arm64 libraries come from Debian's multiarch
  # archive, which the architecture arm64 opens.
  packages+=(g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user)
  packages+=(libc6:arm64 libstdc++6:arm64 libgtest-dev:arm64 libgmock-dev:arm64 qt6-base-dev:arm64 libedit-dev:arm64 libbsd-dev:arm64 libmpfr-dev:arm64 libxcb1-dev:arm64)
fi
if [ "${VELMORA_FUZZ:-}" = 1 ]; then
  # clang with its libFuzzer and sanitizer runtimes.
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  if [ "${VELMORA_ARM64:-}" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

if [ "${VELMORA_BENCH:-}" = 1 ]; then
  # The peer engine that Debian does not package (ExprTk), pinned, into
  # bench/peers/.
  "$(dirname "$0")/fetch-peers.sh"
fi
