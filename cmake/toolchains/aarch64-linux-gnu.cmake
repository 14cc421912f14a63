# Cross-compiling for 64-bit ARM (arm64) with Debian's cross compiler:
#   cmake -S . -B build-arm64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
# Needs the Debian packages g++-aarch64-linux-gnu and libc6-dev-arm64-cross;
# libraries for arm64 (GoogleTest, Qt) come from Debian's multiarch packages
# (dpkg --add-architecture arm64), see scripts/test-arm64.sh. Programs built
# here run on this machine under qemu-user: ctest runs the tests through
# qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Headers and libraries from the cross C library's root first, then from the
# build machine's /usr, where Debian's multiarch arm64 packages keep theirs in
# the architecture's subdirectories (CMAKE_LIBRARY_ARCHITECTURE picks those,
# and no amd64 library is found). Programs (moc, rcc, rsvg-convert) always
# come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Test programs and build-time helpers run under user-mode emulation. Their
# C and C++ runtime libraries are Debian's arm64 packages (libc6:arm64,
# libstdc++6:arm64), which put the arm64 loader where the programs look for
# it. qemu's -L prefix (the cross C library as root) is not used: under it a
# child that the emulated program forks hangs before it execs.
find_program(VELMORA_QEMU_AARCH64 qemu-aarch64)
if(VELMORA_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU_AARCH64})
endif()

# pkg-config answers with the arm64 packages' files only (libedit, MPFR).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
