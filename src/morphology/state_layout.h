// SPDX-License-Identifier: BSD-3-Clause
// Where the regions of a morphology state lie inside its block, and how
// many bytes the block needs. The sizes follow
//   row stride S = (P x (maxRoiWidth + maskWidth + 17) - 1) rounded down to A
//   block = ((S + 4) x (maskHeight + E) + M + maskWidth x P + 79) rounded
//           down to 8
// (P bytes per pixel, A = 8 for 8u and 32 for 32f, E scratch rows: 1 for 8u,
// 2 for 32f, M = 16 x element area for masks). Where the header and the row
// table of real pointers need more than that, the block grows; all
// arithmetic is checked.
#ifndef DERIVI6_MORPHOLOGY_STATE_LAYOUT_H_
#define DERIVI6_MORPHOLOGY_STATE_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <limits>

#include "morphology/morphology_kernels.h"

namespace derivi6 {
namespace kernels {

// Checked size_t arithmetic; the flag stays set once anything overflowed.
class SizeCalc {
 public:
  size_t mul(size_t a, size_t b) {
    size_t r;
    overflow_ |= __builtin_mul_overflow(a, b, &r);
    return r;
  }
  size_t add(size_t a, size_t b) {
    size_t r;
    overflow_ |= __builtin_add_overflow(a, b, &r);
    return r;
  }
  size_t roundUp(size_t v, size_t to) { return add(v, to - 1) / to * to; }
  bool overflowed() const { return overflow_; }

 private:
  bool overflow_ = false;
};

inline bool isMaskShape(int shape) {
  return shape == ruxMorphShapeEllipse || shape == ruxMorphShapeMask;
}

// Where the regions of a state block lie, in bytes from the block start.
struct MorphLayout {
  int32_t rowStride;
  size_t rowAreaOffset;  // pixel 0 of ring row 0
  size_t maskOffset;
  size_t maskBytes;      // mask and complement together
  size_t tableOffset;
  size_t bytesNeeded;    // end of the row table
  size_t blockSize;      // what the state requests from the allocator
};

// Computes the layout of a state; false when a size does not fit (row stride
// above INT32_MAX, or a block size that overflows size_t or ptrdiff_t).
// Arguments are already checked: all positive, anchor inside the element.
inline bool morphLayout(int maxRoiWidth, int dataType, int channels, int maskWidth,
                 int maskHeight, int anchorX, int shape, MorphLayout* layout) {
  const size_t elem = dataType == ruxType32f ? 4 : 1;
  const size_t pixel = elem * static_cast<size_t>(channels);
  const size_t align = 8 * elem;
  const size_t scratchRows = dataType == ruxType32f ? 2 : 1;

  // 64-bit products are exact for any int arguments.
  const int64_t strideRaw =
      static_cast<int64_t>(pixel) * (int64_t{maxRoiWidth} + maskWidth + 17) - 1;
  const int64_t stride = strideRaw / static_cast<int64_t>(align) * static_cast<int64_t>(align);
  if (stride > std::numeric_limits<int32_t>::max()) return false;

  SizeCalc c;
  const size_t s = static_cast<size_t>(stride);
  const size_t area = c.mul(static_cast<size_t>(maskWidth), static_cast<size_t>(maskHeight));
  const size_t maskBytes = isMaskShape(shape) ? c.mul(16, area) : 0;
  const size_t rows = c.add(static_cast<size_t>(maskHeight), scratchRows);
  const size_t margin = c.mul(static_cast<size_t>(anchorX), pixel);

  // The documented place of the row area, pushed back where the header (with
  // pointer-sized fields) and the left margin would not fit in front of it.
  const size_t documented = c.add(margin, align + 63) / align * align;
  const size_t afterHeader = c.roundUp(c.add(sizeof(RuxiMorphState), margin), align);
  const size_t rowArea = documented > afterHeader ? documented : afterHeader;
  const size_t maskOffset = c.add(rowArea, c.mul(s, rows));
  const size_t tableOffset = c.roundUp(c.add(maskOffset, maskBytes), alignof(uint8_t*));
  const size_t needed =
      c.add(tableOffset, c.mul(static_cast<size_t>(maskHeight), sizeof(uint8_t*)));
  const size_t formula =
      c.add(c.add(c.mul(s + 4, rows), maskBytes),
            c.add(c.mul(static_cast<size_t>(maskWidth), pixel), 79)) &
      ~size_t{7};
  const size_t block = formula > needed ? formula : needed;
  if (c.overflowed() ||
      block > static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max())) {
    return false;
  }
  *layout = {static_cast<int32_t>(stride), rowArea, maskOffset, maskBytes,
             tableOffset, needed, block};
  return true;
}

}  // namespace kernels
}  // namespace derivi6


#endif  // DERIVI6_MORPHOLOGY_STATE_LAYOUT_H_
