// SPDX-License-Identifier: BSD-3-Clause
// Line walker shared by the line-sampling functions: the set-up that
// validates the end points and prepares an incremental (Bresenham) walk, and
// the walk itself. Kept in a header so the tests can drive the set-up with
// sizes no test image could have.
#ifndef DERIVI6_MOTION_GEOMETRY_LINE_WALKER_H_
#define DERIVI6_MOTION_GEOMETRY_LINE_WALKER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/assert.h"
#include "derivi6.h"

namespace derivi6 {

// The state of a walk from pt1 towards pt2. Error terms are 64-bit: twice a
// coordinate delta does not fit 32 bits on images wider than 2^30 pixels.
struct LineWalker {
  const uint8_t* current;   // the pixel of the next sample
  int64_t error;            // starts at the major delta
  int64_t errorIncrement;   // 2 x major delta
  int64_t errorDecrement;   // 2 x minor delta
  ptrdiff_t minorStep;      // bytes of one step along the minor axis
  ptrdiff_t majorStep;      // bytes of one step along the major axis
};

// Prepares `walker` for the line from (x1, y1) to (x2, y2) of an image of
// width x height pixels of btPix bytes. Returns the number of samples
// (max(|dx|, |dy|) + 1) or a negative status: -8 null pointer, -6 empty
// size, -14 step shorter than a row, -11 a point outside the image.
inline int rxcvLineSetup(const void* src, int srcStep, int width, int height, int btPix,
                     int x1, int y1, int x2, int y2, LineWalker* walker) {
  const int bt_pix = btPix;  // the name the assertion text uses
  // clang-format off
  DERIVI6_ASSERT(bt_pix == 1 || bt_pix == 3 || bt_pix == ((int)sizeof(Rux32f)) || bt_pix == 3*((int)sizeof(Rux32f)), "src/rxcvsamplers");
  // clang-format on
  if (src == nullptr || walker == nullptr) return ruxStatusNullPtr;
  if (width <= 0 || height <= 0) return ruxStatusBadSize;
  if (int64_t{srcStep} < int64_t{btPix} * width) return ruxStatusBadStep;
  // Unsigned comparison rejects negative coordinates too.
  const auto inside = [](int v, int size) {
    return static_cast<unsigned>(v) < static_cast<unsigned>(size);
  };
  if (!inside(x1, width) || !inside(x2, width) || !inside(y1, height) ||
      !inside(y2, height)) {
    return ruxStatusOutOfRange;
  }
  walker->current = static_cast<const uint8_t*>(src) +
                    static_cast<ptrdiff_t>(y1) * srcStep +
                    static_cast<ptrdiff_t>(x1) * btPix;
  // Both points lie inside the image, so the deltas cannot overflow.
  int dx = x2 - x1, dy = y2 - y1;
  const ptrdiff_t xStep = dx >= 0 ? btPix : -btPix;
  const ptrdiff_t yStep = dy >= 0 ? srcStep : -static_cast<ptrdiff_t>(srcStep);
  dx = dx >= 0 ? dx : -dx;
  dy = dy >= 0 ? dy : -dy;
  DERIVI6_ASSERT(dx >= 0 && dy >= 0, "src/rxcvsamplers");
  // Ties go to y as the major axis.
  const bool yMajor = dx <= dy;
  const int major = yMajor ? dy : dx;
  const int minor = yMajor ? dx : dy;
  walker->error = major;
  walker->errorIncrement = 2 * int64_t{major};
  walker->errorDecrement = 2 * int64_t{minor};
  walker->majorStep = yMajor ? yStep : xStep;
  walker->minorStep = yMajor ? xStep : yStep;
  return major + 1;
}

// Copies n pixels of `channels` elements of T along the walk into dst. Each
// sample moves one pixel along the major axis; the minor step is taken,
// without a branch, when the error term goes negative.
template <typename T, int channels>
inline void walkLine(LineWalker& walker, T* dst, int n) {
  const uint8_t* p = walker.current;
  int64_t error = walker.error;
  for (int i = 0;; ++i) {
    std::memcpy(dst + static_cast<ptrdiff_t>(i) * channels, p, sizeof(T) * channels);
    // No step after the last sample: it could lead outside the image.
    if (i + 1 >= n) break;
    const int64_t e = error - walker.errorDecrement;
    const int64_t takeMinor = e >> 63;  // all ones when e < 0
    error = e + (walker.errorIncrement & takeMinor);
    // Two separate moves: their sum can overflow a 32-bit ptrdiff_t, and the
    // pixel between them lies inside the line's bounding box.
    p += walker.minorStep & static_cast<ptrdiff_t>(takeMinor);
    p += walker.majorStep;
  }
  walker.current = p;
  walker.error = error;
}

}  // namespace derivi6

#endif  // DERIVI6_MOTION_GEOMETRY_LINE_WALKER_H_
