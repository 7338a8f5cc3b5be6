// SPDX-License-Identifier: BSD-3-Clause
// The core folder: what every family uses. check.h holds the argument-check
// profiles, assert.h the process-stopping assertions, strip.h the strip
// modes and ring rotation, memory.cpp the aligned allocator, version.cpp
// the version record, and this file the row addressing and ROI shapes of
// wrappers and kernels alike.
//
// Offsets are ptrdiff_t throughout: step x y overflows 32 bits long before an
// image stops fitting in memory.
#ifndef DERIVI6_CORE_IMAGE_H_
#define DERIVI6_CORE_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>

#include "derivi6.h"

namespace derivi6 {

// Row y of an image whose first ROI row starts at base.
template <typename T>
inline T* row(T* base, ptrdiff_t step, ptrdiff_t y) {
  using Byte = typename std::conditional<std::is_const<T>::value, const char,
                                         char>::type;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + step * y);
}

// The shape a kernel walks: `rows` rows of `width` pixels. Kernels take this
// rather than RuxiSize so that a contiguous ROI can become one long row whose
// length does not fit an int.
struct Shape {
  ptrdiff_t width;
  ptrdiff_t height;
};

inline Shape shapeOf(RuxiSize roi) { return {roi.width, roi.height}; }

// The element of each pixel a kernel reads: kNoChannel for all of a
// one-channel pixel, else 0..2 for one element of a 3-channel pixel (a
// channel of interest less 1). Kernels read any negative value as
// kNoChannel.
constexpr int kNoChannel = -1;

// An image's step together with the bytes one ROI row of it occupies.
struct RowLayout {
  int step;
  ptrdiff_t pixelBytes;  // channels x element size
};

// Walks a ROI as one long row when that visits exactly the same bytes: one
// row already, or every image's step equals its row length. The merged length
// is checked against ptrdiff_t; a ROI too large to merge keeps its rows.
inline Shape mergeContiguous(RuxiSize roi,
                             std::initializer_list<RowLayout> images) {
  Shape shape = shapeOf(roi);
  if (shape.height <= 1) return shape;
  for (const RowLayout& image : images) {
    // 64-bit product: on 32-bit x86 a wide ROI's row length overflows
    // ptrdiff_t when the caller's step does not cover the row.
    if (int64_t{image.step} != int64_t{shape.width} * int64_t{image.pixelBytes}) {
      return shape;
    }
  }
  if (shape.width > std::numeric_limits<ptrdiff_t>::max() / shape.height) {
    return shape;
  }
  return {shape.width * shape.height, 1};
}

// Clamps v into lo..hi.
template <typename T>
constexpr T clampTo(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace derivi6

#endif  // DERIVI6_CORE_IMAGE_H_
