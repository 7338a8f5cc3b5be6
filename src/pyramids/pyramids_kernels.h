// SPDX-License-Identifier: BSD-3-Clause
// The pyramids folder: one Gaussian pyramid level down or up, with the
// work-buffer size queries. pyramids_8bit.cpp and pyramids_32f.cpp hold the
// checked wrappers and level_checks.h their shared check order,
// pyramids_hwy.cpp the per-target kernels and their dispatch,
// pyramids_scalar.h their scalar twin and pyramids_unchecked.cpp the
// exported 8-bit kernels.
//
// Gaussian pyramid kernels: one level down (5x5 smoothing, every second
// pixel of every second row) or up (zero insertion, smoothing with the
// kernel times 4). They check nothing: the caller guarantees valid pointers,
// even sizes for a level down, steps that cover the rows and a work buffer of
// at least the size that pyrDownBufferBytes / pyrUpBufferBytes report.
#ifndef DERIVI6_PYRAMIDS_PYRAMIDS_KERNELS_H_
#define DERIVI6_PYRAMIDS_PYRAMIDS_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "core/assert.h"
#include "derivi6.h"

namespace derivi6 {
namespace kernels {

// Rows of horizontal sums kept at once: a level down reads five source rows
// per output row and adds two new ones each time; a level up reads three.
constexpr int kPyrDownRingRows = 6;
constexpr int kPyrUpRingRows = 3;

// Work-buffer bytes of one level for a source ROI `width` pixels wide, as the
// size queries report them. 64-bit so that no int32 width overflows; the
// queries reject results beyond int32. Each ring row carries at least 48
// bytes per channel beyond its sums, which pays for aligning the ring to 16
// bytes and padding its rows to 16 bytes.
inline int64_t pyrDownBufferBytes(int64_t width, bool isFloat, int channels) {
  const int64_t half = width / 2;
  const int64_t rowBytes =
      isFloat ? channels * (4 * half + 96) : channels * (2 * half + 48);
  return ((rowBytes + 15) & ~int64_t{15}) * kPyrDownRingRows;
}

inline int64_t pyrUpBufferBytes(int64_t width, int channels) {
  return ((channels * (8 * width + 96) + 15) & ~int64_t{15}) * kPyrUpRingRows;
}

// The ring of rows inside a work buffer: rows of `rowBytes` bytes from the
// first 16-byte-aligned address of the buffer. Ring row `i` holds the sums of
// source row i modulo the ring's row count.
struct PyrRing {
  uint8_t* first;
  ptrdiff_t rowBytes;

  template <typename W>
  W* slot(ptrdiff_t sourceRow, int ringRows) const {
    return reinterpret_cast<W*>(first + (sourceRow % ringRows) * rowBytes);
  }
};

// Places a ring of rows of `elements` work values of `elemSize` bytes.
inline PyrRing placePyrRing(void* buffer, ptrdiff_t elements,
                            ptrdiff_t elemSize) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(buffer);
  const uintptr_t skip = (16 - at % 16) % 16;
  return {static_cast<uint8_t*>(buffer) + skip,
          (elements * elemSize + 15) / 16 * 16};
}

// Stops the process: a pyramid worker was handed a channel count other than
// 1 or 3, which the wrappers never pass. `file` names the worker's source;
// the reported condition reads "Cs" whatever the caller's variable is.
#define DERIVI6_PYR_ASSERT_CHANNELS(Cs, file)                            \
  ((Cs) == 1 || (Cs) == 3 ? static_cast<void>(0)                         \
                          : ::derivi6::assertionFailed("Cs == 1 || Cs == 3", \
                                                       file, __LINE__, __func__))

// 8-bit levels; `isSigned` selects 8s data (computed as 8u after adding 128).
void pyrDown8(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
              RuxiSize roi, int channels, bool isSigned, void* buffer);
void pyrUp8(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
            RuxiSize roi, int channels, bool isSigned, void* buffer);
void pyrDown32f(const float* src, int srcStep, float* dst, int dstStep,
                RuxiSize roi, int channels, void* buffer);
void pyrUp32f(const float* src, int srcStep, float* dst, int dstStep,
              RuxiSize roi, int channels, void* buffer);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_PYRAMIDS_PYRAMIDS_KERNELS_H_
