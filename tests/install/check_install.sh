#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs the build into a fresh temporary prefix, then builds and runs a C
# program against it twice: with the flags pkg-config gives, and as a CMake
# project using find_package. Both must find the prefix actually installed
# to, not the one configured.
#   check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
here=$2/tests/install
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
pc=$(find "$prefix" -name derivi6.pc)
[[ -n "$pc" ]] || { echo "no derivi6.pc installed" >&2; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir derivi6)
[[ "$(realpath "$libdir")" == "$(realpath "$prefix")"/* ]] ||
  { echo "pkg-config libdir $libdir is outside $prefix" >&2; exit 1; }
# shellcheck disable=SC2046
cc -std=c99 -o "$work/by-pkg-config" "$here/consumer.c" \
  $(pkg-config --cflags derivi6) $(pkg-config --libs derivi6)
LD_LIBRARY_PATH=$libdir "$work/by-pkg-config"

cmake -S "$here" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/consumer/consumer"
[[ -f "$prefix/share/doc/derivi6/LICENSE" ]] || { echo "LICENSE not installed" >&2; exit 1; }
grep -q "SPDX-License-Identifier: BSD-3-Clause" "$pc"
echo "install check passed"
