# SPDX-License-Identifier: BSD-3-Clause
# 64-bit Arm (aarch64) cross build on an x86-64 Debian host: Debian's cross
# compiler, with Highway and GoogleTest from the arm64 multiarch packages.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Tests run under user-mode emulation. The arm64 multiarch glibc brings its
# own loader (/lib/ld-linux-aarch64.so.1), so no -L sysroot: the cross
# toolchain's loader with the multiarch libraries hangs at the first thread.
# The CPU model and its SVE vector length come from QEMU_CPU in the
# environment (for example max,sve-default-vector-length=256), so one build
# runs under every configuration.
find_program(DERIVI6_QEMU_AARCH64 qemu-aarch64)
if(DERIVI6_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DERIVI6_QEMU_AARCH64})
endif()
