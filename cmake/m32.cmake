# SPDX-License-Identifier: BSD-3-Clause
# 32-bit x86 build on a 64-bit Debian host (i386 multiarch packages).
# SSE2 floating point keeps single-precision results identical to the
# vector paths (x87 would round through 80-bit registers).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# Some 64-bit kernels cannot execute 32-bit binaries; tests then run under
# user-mode emulation with every CPU feature it offers.
find_program(DERIVI6_QEMU_I386 qemu-i386)
if(DERIVI6_QEMU_I386)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DERIVI6_QEMU_I386} -cpu max)
endif()
