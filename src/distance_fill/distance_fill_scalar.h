// SPDX-License-Identifier: BSD-3-Clause
// Plain per-pixel steps of the chamfer distance transform and the byte
// searches of the 8u flood fill: the edge columns and tails of the vector
// kernels, and the reference the tests compare them with.
//
// Distances are fixed point with 18 fractional bits. Every distance stays in
// kDistFloor..kDistFar and every cost is limited to the same range, so the
// sum of a distance and a cost always fits 32 bits; sums then saturate at
// kDistFloor (only reachable with negative costs) and, through the minimum
// with the current distance, at kDistFar.
#ifndef DERIVI6_DISTANCE_FILL_DISTANCE_FILL_SCALAR_H_
#define DERIVI6_DISTANCE_FILL_DISTANCE_FILL_SCALAR_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace derivi6 {
namespace scalar {

constexpr int kDistFractionBits = 18;
// A pixel with no zero pixel reachable keeps this; it reads 4096.0.
constexpr int32_t kDistFar = 0x3FFFFFFF;
constexpr int32_t kDistFloor = -0x40000000;
// 2^-18: one fixed-point unit as a float.
constexpr float kDistUnit = 3.814697265625e-06f;

// Fixed-point step costs: a horizontal or vertical, b diagonal, k knight's
// move (5x5 only).
struct ChamferCosts {
  int32_t a;
  int32_t b;
  int32_t k;
};

inline int32_t minOf(int32_t u, int32_t v) { return u < v ? u : v; }
inline int32_t maxOf(int32_t u, int32_t v) { return u > v ? u : v; }

inline int32_t distanceSeed(uint8_t pixel) { return pixel == 0 ? 0 : kDistFar; }

// Relaxes columns x0..x1-1 of row `cur` through the neighbours in the row
// next to it (`near1`, one row up in the forward pass, one row down in the
// backward pass) and, for 5x5, the row after that (`near2`, null when it lies
// outside the ROI). The neighbour set is symmetric in x, so both passes use
// it; neighbours outside 0..width-1 are left out.
template <bool kFive>
inline void relaxFromRows(int32_t* cur, const int32_t* near1,
                          const int32_t* near2, ptrdiff_t x0, ptrdiff_t x1,
                          ptrdiff_t width, const ChamferCosts& c) {
  for (ptrdiff_t x = x0; x < x1; ++x) {
    int32_t m = near1[x] + c.a;
    if (x >= 1) m = minOf(m, near1[x - 1] + c.b);
    if (x + 1 < width) m = minOf(m, near1[x + 1] + c.b);
    if (kFive) {
      if (x >= 2) m = minOf(m, near1[x - 2] + c.k);
      if (x + 2 < width) m = minOf(m, near1[x + 2] + c.k);
      if (near2 != nullptr) {
        if (x >= 1) m = minOf(m, near2[x - 1] + c.k);
        if (x + 1 < width) m = minOf(m, near2[x + 1] + c.k);
      }
    }
    cur[x] = minOf(cur[x], maxOf(m, kDistFloor));
  }
}

// The in-row step of the forward pass (left to right) and of the backward
// pass (right to left): each pixel against the one just finished.
// The ranged forms relax x0..x1-1 (forward: x0 >= 1; backward: x1 < width)
// against pixels already final.
inline void relaxForwardInRow(int32_t* cur, ptrdiff_t x0, ptrdiff_t x1, int32_t a) {
  for (ptrdiff_t x = x0; x < x1; ++x) {
    cur[x] = minOf(cur[x], maxOf(cur[x - 1] + a, kDistFloor));
  }
}
inline void relaxBackwardInRow(int32_t* cur, ptrdiff_t x0, ptrdiff_t x1, int32_t a) {
  for (ptrdiff_t x = x1 - 1; x >= x0; --x) {
    cur[x] = minOf(cur[x], maxOf(cur[x + 1] + a, kDistFloor));
  }
}
inline void relaxForwardInRow(int32_t* cur, ptrdiff_t width, int32_t a) {
  relaxForwardInRow(cur, 1, width, a);
}
inline void relaxBackwardInRow(int32_t* cur, ptrdiff_t width, int32_t a) {
  relaxBackwardInRow(cur, 0, width - 1, a);
}

// Turns the fixed-point element at p into its float value in place. The
// bytes change type, so they move through memcpy rather than a cast.
inline void distanceToFloat(void* p) {
  int32_t d;
  std::memcpy(&d, p, sizeof d);
  const float f = static_cast<float>(d) * kDistUnit;
  std::memcpy(p, &f, sizeof f);
}

// Searches along a row of bytes for the plain flood fill of 8u images:
// the first column in x..end-1 whose byte equals `value` (nextByteEqual) or
// differs from it (nextByteDiffering), end when there is none; and the first
// column of the run of `value` bytes that ends just before column x, no
// further left than `begin` (runStartOfByte).
inline ptrdiff_t nextByteEqual(const uint8_t* p, ptrdiff_t x, ptrdiff_t end,
                               uint8_t value) {
  while (x < end && p[x] != value) ++x;
  return x;
}
inline ptrdiff_t nextByteDiffering(const uint8_t* p, ptrdiff_t x,
                                   ptrdiff_t end, uint8_t value) {
  while (x < end && p[x] == value) ++x;
  return x;
}
inline ptrdiff_t runStartOfByte(const uint8_t* p, ptrdiff_t begin, ptrdiff_t x,
                                uint8_t value) {
  while (x > begin && p[x - 1] == value) --x;
  return x;
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_DISTANCE_FILL_DISTANCE_FILL_SCALAR_H_
