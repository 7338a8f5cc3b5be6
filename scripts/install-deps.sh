#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs the Debian packages derivi6 needs, and only those missing.
#   scripts/install-deps.sh        native build, tests, tool, benchmarks and the
#                                  Python package
#   scripts/install-deps.sh m32    additionally the 32-bit x86 build
#   scripts/install-deps.sh arm64  additionally the aarch64 cross build and the
#                                  user-mode emulator that runs its tests
#   scripts/install-deps.sh clang  additionally clang
#   scripts/install-deps.sh fuzz   additionally clang and its libFuzzer runtime
#   scripts/install-deps.sh peers  additionally scikit-image and libvips, the
#                                  libraries bench/peers compares against
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config binutils
          libhwy-dev libgtest-dev libbenchmark-dev libpng-dev
          python3-numpy python3-pytest python3-scipy python3-setuptools python3-pip
          python3-venv python3-dask python3-distributed)
# 32-bit x86 takes the versioned multilib compiler and the i386 kernel
# headers rather than g++-multilib, which conflicts with the aarch64 cross
# compiler (both would own /usr/include/asm), so the two builds coexist.
gcc_major=$(g++ -dumpversion 2>/dev/null | cut -d. -f1) || true
gcc_major=${gcc_major:-12}
case "${1:-}" in
  m32) packages+=("g++-$gcc_major-multilib" linux-libc-dev:i386 libhwy-dev:i386
                  libgtest-dev:i386 qemu-user) ;;
  arm64) packages+=(g++-aarch64-linux-gnu libhwy-dev:arm64 libgtest-dev:arm64 qemu-user) ;;
  clang) packages+=(clang) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  peers) packages+=(python3-skimage libvips-dev) ;;
esac

# A name without an architecture means the native one; with both the native
# and a foreign package present, a bare query would print two statuses.
native=$(dpkg --print-architecture)
installed() {
  local status
  if [[ "$1" == *:* ]]; then
    status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) || true
  else
    status=$(dpkg-query -W -f='${Status}' "$1:$native" 2>/dev/null) ||
      status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) || true
  fi
  [[ "$status" == "install ok installed" ]]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
echo "installing: ${missing[*]}"
# The foreign packages come from Debian's multiarch archive.
foreign=""
case "${1:-}" in
  m32) foreign=i386 ;;
  arm64) foreign=arm64 ;;
esac
if [[ -n "$foreign" ]] && ! dpkg --print-foreign-architectures | grep -qx "$foreign"; then
  $sudo dpkg --add-architecture "$foreign"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
