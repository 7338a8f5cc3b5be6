# SPDX-License-Identifier: BSD-3-Clause
# Writes INPUT as a C byte array `derivi_sample_png` to OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "/* Generated from ${INPUT}. */\n#include <stddef.h>\n"
     "const unsigned char derivi_sample_png[] = {\n${bytes}};\n"
     "const size_t derivi_sample_png_size = ${size};\n")
