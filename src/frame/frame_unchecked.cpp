// SPDX-License-Identifier: BSD-3-Clause
// The exported channel copy kernels. They check nothing and return 0.
#include <cstddef>
#include <cstdint>

#include "core/image.h"
#include "derivi6.h"
#include "frame/frame_kernels.h"

namespace derivi6 {
namespace {

// Shape of a copy call; a height of 0 or less copies nothing.
Shape copyShape(int width, int height) {
  // Negative widths and heights both become 0. For example, copyShape(-5, 3) gives {0, 3}: three
  // rows are visited but none of them copies anything, so a negative width never reaches the
  // kernels as a huge unsigned count.
  return {width < 0 ? 0 : width, height < 0 ? 0 : height};
}

// Out-of-range channels select the nearest valid channel: below 0 the first,
// above the last the last.
int clampChannel(int channel, int channels) {
  // This is the last step before the kernels, which trust the channel index. For example,
  // clampChannel(7, 3) gives 2 and clampChannel(-1, 4) gives 0.
  return clampTo(channel, 0, channels - 1);
}

// Float pointers are viewed as 32-bit integer pointers so that the uint32_t overloads move each
// float as an untouched bit pattern, with no float arithmetic involved.
const uint32_t* bits(const Rux32f* p) { return reinterpret_cast<const uint32_t*>(p); }
uint32_t* bits(Rux32f* p) { return reinterpret_cast<uint32_t*>(p); }

}  // namespace
}  // namespace derivi6

using derivi6::bits;
using derivi6::clampChannel;
using derivi6::copyShape;
using derivi6::kernels::deinterleave;
using derivi6::kernels::extractChannel;
using derivi6::kernels::interleave;

extern "C" {

// This extracts one byte channel of three-byte pixels. The int steps widen to ptrdiff_t, and the
// channel is clamped before the kernel sees it.
int m6_rxcvCopy_8u_C3CC1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
                          int dstStep, int width, int height, int channel) {
  extractChannel(pSrc, srcStep, pDst, dstStep, copyShape(width, height), 3,
                 clampChannel(channel, 3));
  return 0;
}

// This works like the three-channel byte extraction, but with a pixel stride of 4 and a channel
// clamped to 0..3.
int m6_rxcvCopy_8u_C4CC1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
                          int dstStep, int width, int height, int channel) {
  extractChannel(pSrc, srcStep, pDst, dstStep, copyShape(width, height), 4,
                 clampChannel(channel, 4));
  return 0;
}

// Both pointers pass through bits(), so this call takes the uint32_t extractChannel overload.
int m6_rxcvCopy_32f_C3CC1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                           int dstStep, int width, int height, int channel) {
  extractChannel(bits(pSrc), srcStep, bits(pDst), dstStep, copyShape(width, height), 3,
                 clampChannel(channel, 3));
  return 0;
}

int m6_rxcvCopy_32f_C4CC1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                           int dstStep, int width, int height, int channel) {
  extractChannel(bits(pSrc), srcStep, bits(pDst), dstStep, copyShape(width, height), 4,
                 clampChannel(channel, 4));
  return 0;
}

// Plane k receives channel k. All three planes share the single dstStep, so they must have the
// same row layout.
int m6_rxcvCopy_8u_C3P3R(const Rux8u* pSrc, int srcStep, Rux8u* pDst0,
                         Rux8u* pDst1, Rux8u* pDst2, int dstStep, int width,
                         int height) {
  // The pointer array lives on the stack only for the call, so the kernel gets the const
  // pointer-to-pointers its signature takes.
  Rux8u* const planes[3] = {pDst0, pDst1, pDst2};
  deinterleave(pSrc, srcStep, planes, dstStep, copyShape(width, height), 3);
  return 0;
}

int m6_rxcvCopy_8u_C4P4R(const Rux8u* pSrc, int srcStep, Rux8u* pDst0,
                         Rux8u* pDst1, Rux8u* pDst2, Rux8u* pDst3, int dstStep,
                         int width, int height) {
  Rux8u* const planes[4] = {pDst0, pDst1, pDst2, pDst3};
  deinterleave(pSrc, srcStep, planes, dstStep, copyShape(width, height), 4);
  return 0;
}

// The plane pointers are converted one by one, because an array of Rux32f pointers cannot be
// passed where uint32_t pointers are expected.
int m6_rxcvCopy_32f_C3P3R(const Rux32f* pSrc, int srcStep, Rux32f* pDst0,
                          Rux32f* pDst1, Rux32f* pDst2, int dstStep, int width,
                          int height) {
  uint32_t* const planes[3] = {bits(pDst0), bits(pDst1), bits(pDst2)};
  deinterleave(bits(pSrc), srcStep, planes, dstStep, copyShape(width, height), 3);
  return 0;
}

int m6_rxcvCopy_32f_C4P4R(const Rux32f* pSrc, int srcStep, Rux32f* pDst0,
                          Rux32f* pDst1, Rux32f* pDst2, Rux32f* pDst3,
                          int dstStep, int width, int height) {
  uint32_t* const planes[4] = {bits(pDst0), bits(pDst1), bits(pDst2), bits(pDst3)};
  deinterleave(bits(pSrc), srcStep, planes, dstStep, copyShape(width, height), 4);
  return 0;
}

// This is the reverse of C3P3R: plane k fills channel k of each pixel, and srcStep applies to
// every plane.
int m6_rxcvCopy_8u_P3C3R(const Rux8u* pSrc0, const Rux8u* pSrc1,
                         const Rux8u* pSrc2, int srcStep, Rux8u* pDst,
                         int dstStep, int width, int height) {
  const Rux8u* const planes[3] = {pSrc0, pSrc1, pSrc2};
  interleave(planes, srcStep, pDst, dstStep, copyShape(width, height), 3);
  return 0;
}

int m6_rxcvCopy_8u_P4C4R(const Rux8u* pSrc0, const Rux8u* pSrc1,
                         const Rux8u* pSrc2, const Rux8u* pSrc3, int srcStep,
                         Rux8u* pDst, int dstStep, int width, int height) {
  const Rux8u* const planes[4] = {pSrc0, pSrc1, pSrc2, pSrc3};
  interleave(planes, srcStep, pDst, dstStep, copyShape(width, height), 4);
  return 0;
}

// Plane and destination pointers go through bits(), so the float data is written back as the same
// 32-bit patterns that were read.
int m6_rxcvCopy_32f_P3C3R(const Rux32f* pSrc0, const Rux32f* pSrc1,
                          const Rux32f* pSrc2, int srcStep, Rux32f* pDst,
                          int dstStep, int width, int height) {
  const uint32_t* const planes[3] = {bits(pSrc0), bits(pSrc1), bits(pSrc2)};
  interleave(planes, srcStep, bits(pDst), dstStep, copyShape(width, height), 3);
  return 0;
}

// The four float planes interleave into four-channel pixels, with one shared step for all source
// planes.
int m6_rxcvCopy_32f_P4C4R(const Rux32f* pSrc0, const Rux32f* pSrc1,
                          const Rux32f* pSrc2, const Rux32f* pSrc3, int srcStep,
                          Rux32f* pDst, int dstStep, int width, int height) {
  const uint32_t* const planes[4] = {bits(pSrc0), bits(pSrc1), bits(pSrc2),
                                     bits(pSrc3)};
  interleave(planes, srcStep, bits(pDst), dstStep, copyShape(width, height), 4);
  return 0;
}

}  // extern "C"
