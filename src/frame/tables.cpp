// SPDX-License-Identifier: BSD-3-Clause
// Constant tables of the packed kernels. Each entry is written as the rule
// that defines it, expanded over the index at compile time, so the exported
// objects are plain constant arrays with no hand-typed entries.
#include "derivi6.h"

// Expands f(i), f(i + 1), ..., f(i + n - 1) for n a power of two.
#define D6_R1(f, i) f(i)
#define D6_R2(f, i) D6_R1(f, i), D6_R1(f, (i) + 1)
#define D6_R4(f, i) D6_R2(f, i), D6_R2(f, (i) + 2)
#define D6_R8(f, i) D6_R4(f, i), D6_R4(f, (i) + 4)
#define D6_R16(f, i) D6_R8(f, i), D6_R8(f, (i) + 8)
#define D6_R32(f, i) D6_R16(f, i), D6_R16(f, (i) + 16)
#define D6_R64(f, i) D6_R32(f, i), D6_R32(f, (i) + 32)
#define D6_R128(f, i) D6_R64(f, i), D6_R64(f, (i) + 64)
#define D6_R256(f, i) D6_R128(f, i), D6_R128(f, (i) + 128)
#define D6_R512(f, i) D6_R256(f, i), D6_R256(f, (i) + 256)
#define D6_R1024(f, i) D6_R512(f, i), D6_R512(f, (i) + 512)
#define D6_R2048(f, i) D6_R1024(f, i), D6_R1024(f, (i) + 1024)

// Entry i holds i - 128: signed bytes index 0..255, unsigned bytes 128..383.
#define D6_BYTE_TO_FLOAT(i) static_cast<Rux32f>((i) - 128)

// Byte p of channel mask k (masks of `width` bytes laid end to end) is 0xFF
// when p % 3 == k.
#define D6_COI_MASK_24(i) (((i) % 24) % 3 == (i) / 24 ? 0xFF : 0x00)
#define D6_COI_MASK_48(i) (((i) % 48) % 3 == (i) / 48 ? 0xFF : 0x00)

// Entry b, byte j: pixel k of a group of eight starts at byte 3k mod 8 of its
// word, and 3 is its own inverse mod 8, so byte j belongs to bit 3j mod 8.
#define D6_MASK_SHUFFLE(i) (((((i) / 8) >> ((3 * ((i) % 8)) % 8)) & 1) ? 0xFF : 0x00)

#define D6_ADD128(i) 0x80

extern "C" {

alignas(64) const Rux32f m6__rxcv8to32f[384] = {
    D6_R256(D6_BYTE_TO_FLOAT, 0), D6_R128(D6_BYTE_TO_FLOAT, 256)};

alignas(64) const Rux8u _rxcvCoiMask_M6[72] = {
    D6_R64(D6_COI_MASK_24, 0), D6_R8(D6_COI_MASK_24, 64)};

alignas(64) const Rux8u m6_rxcvCoiMaskA[144] = {
    D6_R128(D6_COI_MASK_48, 0), D6_R16(D6_COI_MASK_48, 128)};

alignas(64) const Rux8u _rxcvMaskShuffTable_M6[2048] = {
    D6_R2048(D6_MASK_SHUFFLE, 0)};

alignas(8) const Rux8u _rxcvAdd128_M6[8] = {D6_R8(D6_ADD128, 0)};

}  // extern "C"
