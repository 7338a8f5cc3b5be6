// SPDX-License-Identifier: BSD-3-Clause
// The frame folder: what the families lean on but no check guards, the
// exported constant tables (tables.cpp) and the channel copy kernels:
// copy_hwy.cpp holds them per target with their dispatch (each keeps its
// scalar tail beside its vector loop), frame_unchecked.cpp the exported
// functions, which check nothing.
//
// Channel copy kernels of the frame: one channel out of interleaved pixels,
// interleaved pixels to planes and back, for 3 or 4 channels of bytes or of
// 32-bit patterns (32f data). They check nothing: the caller guarantees
// valid pointers, a non-negative shape, steps that cover its rows and a
// channel inside the pixel.
#ifndef DERIVI6_FRAME_FRAME_KERNELS_H_
#define DERIVI6_FRAME_FRAME_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "core/image.h"

namespace derivi6 {
namespace kernels {

void extractChannel(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst,
                    ptrdiff_t dstStep, Shape shape, int channels, int channel);
void extractChannel(const uint32_t* src, ptrdiff_t srcStep, uint32_t* dst,
                    ptrdiff_t dstStep, Shape shape, int channels, int channel);

void deinterleave(const uint8_t* src, ptrdiff_t srcStep, uint8_t* const* planes,
                  ptrdiff_t planeStep, Shape shape, int channels);
void deinterleave(const uint32_t* src, ptrdiff_t srcStep, uint32_t* const* planes,
                  ptrdiff_t planeStep, Shape shape, int channels);

void interleave(const uint8_t* const* planes, ptrdiff_t planeStep, uint8_t* dst,
                ptrdiff_t dstStep, Shape shape, int channels);
void interleave(const uint32_t* const* planes, ptrdiff_t planeStep, uint32_t* dst,
                ptrdiff_t dstStep, Shape shape, int channels);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_FRAME_FRAME_KERNELS_H_
