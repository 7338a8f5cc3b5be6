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
//   direction map   W x H bytes, row stride W, one code per candidate pixel;
//   magnitudes      (W + 2) x (H + 2) floats, pixel (x, y) at element
//                   (y + 1)(W + 2) + x + 1, the outer frame 0;
//   edge stack      the rest, one 32-bit magnitude index per entry.
// The magnitudes start at the first 4-byte boundary after the map, so any
// buffer address works. Every pixel is pushed at most once, so the stack
// never holds more than W x H entries, which the rest always has room for.
struct CannyLayout {
  uint8_t* directions;
  float* magnitudes;  // element 0 of the framed array
  uint32_t* stack;
  ptrdiff_t stackCapacity;
  ptrdiff_t width;
  ptrdiff_t height;
};

// The buffer size the Canny passes need, 12 (W + 2)(H + 2) bytes, or -1
// when it does not fit a signed 32-bit integer.
int64_t cannyBufferBytes(RuxiSize roi);
CannyLayout cannyLayout(void* buffer, RuxiSize roi);

// Magnitude and direction of every pixel, the frame cleared.
void cannyGradient(const int16_t* dx, int dxStep, const int16_t* dy,
                   int dyStep, float low, const CannyLayout& layout);
// Non-maximum suppression and hysteresis into the 0/255 edge map.
void cannyTrace(const CannyLayout& layout, float low, float high,
                uint8_t* dst, int dstStep);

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

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_FEATURES_FEATURES_KERNELS_H_
