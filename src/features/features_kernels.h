// SPDX-License-Identifier: BSD-3-Clause
// The features folder: Canny edges and the corner eigenvalues. canny.cpp
// and eigenvalues.cpp hold the checked wrappers (the eigenvalues drive the
// filters' Sobel and box-sum strips), features_hwy.cpp the per-target
// kernels and their dispatch, features_scalar.h their scalar twin. The
// family exports no unchecked kernels.
//
// Feature-detection kernels: the Canny passes and the per-pixel steps of the
// corner eigenvalues. They check nothing: the wrappers guarantee valid
// pointers, positive sizes and buffers of the documented size.
#ifndef DERIVI6_FEATURES_FEATURES_KERNELS_H_
#define DERIVI6_FEATURES_FEATURES_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "core/image.h"
#include "derivi6.h"

namespace derivi6 {
namespace kernels {

// Where the Canny passes keep their data inside the caller's buffer:
//   bit planes      one bit per pixel in rows of R = ceil((W + 1) / 64)
//                   64-bit words, bit x of a row (x = 0 the lowest bit of its
//                   first byte) for column x; words are kept as little-endian
//                   bytes whatever the machine. From the start, 8-byte
//                   aligned: one zero word, a zero row, the H rows of the
//                   weak plane (local maxima above the low threshold that no
//                   edge has reached yet), a zero row, the H rows of the
//                   edge plane, a zero row and one zero word. Bit 63 of a
//                   row's last word is never a pixel, so every pixel has
//                   zero bits around it on all sides;
//   magnitudes      three rows of W + 2 floats, the L1 magnitudes of the
//                   rows around the one being suppressed, both ends 0 (with
//                   a low threshold of 1 or more, the first half of each
//                   row holds them as 16-bit integers instead, see
//                   scalar::CannyLimits16);
//   edge queue      the rest, one 32-bit entry per pixel: the index of its
//                   bit counted from the start of the planes.
// Every pixel is queued at most once, so the queue never holds more than
// W x H entries, which the rest always has room for (see cannyLayout).
struct CannyLayout {
  uint8_t* planes;        // the leading zero word
  ptrdiff_t rowBytes;     // 8 R
  ptrdiff_t edgeOffset;   // from a pixel's weak byte to its edge byte
  float* magnitudes[3];
  uint32_t* queue;
  ptrdiff_t queueCapacity;
  ptrdiff_t width;
  ptrdiff_t height;

  uint8_t* weakRow(ptrdiff_t y) const { return planes + 8 + (y + 1) * rowBytes; }
  uint8_t* edgeRow(ptrdiff_t y) const { return weakRow(y) + edgeOffset; }
};

// The buffer size the Canny passes need, 12 (W + 2)(H + 2) bytes, or -1
// when it does not fit a signed 32-bit integer.
int64_t cannyBufferBytes(RuxiSize roi);
CannyLayout cannyLayout(void* buffer, RuxiSize roi);

// Gradient magnitudes, directions and non-maximum suppression into the bit
// planes, local maxima above the high threshold marked as edges, and the weak
// pixels these reach in one sweep down the rows marked and queued. Returns
// the number of entries in the queue.
ptrdiff_t cannyClassify(const int16_t* dx, int dxStep, const int16_t* dy,
                        int dyStep, float low, float high,
                        const CannyLayout& layout);
// The rest of hysteresis from the `queued` pixels, then the 0/255 edge map.
void cannyTrace(const CannyLayout& layout, ptrdiff_t queued, uint8_t* dst,
                int dstStep);

// In-place products of derivative rows: dxRow and dyRow hold derivatives
// (int16 or float) on entry and their squares as floats on return; xyRow
// receives dx * dy. One call per row.
void derivativeProducts16(void* dxRow, void* dyRow, float* xyRow,
                          ptrdiff_t width);
void derivativeProducts32f(float* dxRow, float* dyRow, float* xyRow,
                           ptrdiff_t width);

// Rows of box sums of dx^2, dx dy and dy^2 (stride in bytes) into one row
// group of the destination.
struct CovarianceRows {
  const float* xx;
  const float* xy;
  const float* yy;
  ptrdiff_t stride;
};
void eigenValsVecs(const CovarianceRows& sums, float scale, float* dst,
                   ptrdiff_t dstStep, Shape shape);
void minEigenVal(const CovarianceRows& sums, float scale, float* dst,
                 ptrdiff_t dstStep, Shape shape);

// The three derivative rows around one output row, top to bottom.
struct DerivativeRows3 {
  const int16_t* dx[3];
  const int16_t* dy[3];
};

// One row of MinEigenVal (vectors false) or EigenValsVecs at block 3 from
// exact 16-bit derivatives of 8-bit pixels at aperture 3: the 3 x 3 sums of
// the products, scaled, through the per-pixel step into `out`. `columns` is
// scratch for three rows of W + 2 floats.
void cornerRow3x3(const DerivativeRows3& rows, float scale, bool vectors,
                  float* columns, float* out, ptrdiff_t width);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_FEATURES_FEATURES_KERNELS_H_
