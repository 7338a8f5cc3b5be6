// SPDX-License-Identifier: BSD-3-Clause
// Plain per-pixel steps of the feature detectors: the tails of the vector
// kernels and the reference the tests compare them with.
#ifndef DERIVI6_FEATURES_FEATURES_SCALAR_H_
#define DERIVI6_FEATURES_FEATURES_SCALAR_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "features/features_kernels.h"

namespace derivi6 {
namespace scalar {

// tan(22.5 degrees) to four places, as a single-precision constant; the
// direction products are rounded to single precision too, which decides the
// pixels that lie exactly on a sector boundary.
constexpr float kTan22 = 0.4142f;

// Gradient direction codes; the neighbours compared lie along the gradient.
enum CannyDirection : uint8_t {
  kCannyHorizontal = 1,    // (x - 1, y), (x + 1, y)
  kCannyDiagonalSame = 2,  // (x - 1, y - 1), (x + 1, y + 1)
  kCannyVertical = 3,      // (x, y - 1), (x, y + 1)
  kCannyDiagonalOther = 4  // (x + 1, y - 1), (x - 1, y + 1)
};

// One pixel of the Canny gradient pass: the L1 magnitude, or 0 when it does
// not exceed the low threshold (then the direction is 0 too).
inline void cannyGradient(int16_t dx, int16_t dy, float low, float* magnitude,
                          uint8_t* direction) {
  const float ax = std::fabs(static_cast<float>(dx));
  const float ay = std::fabs(static_cast<float>(dy));
  const float m = ax + ay;
  if (!(m > low)) {
    *magnitude = 0.0f;
    *direction = 0;
    return;
  }
  *magnitude = m;
  const float slope = kTan22 * ax;
  if (2.0f * ax + slope < ay) {
    *direction = kCannyVertical;
  } else if (ay < slope) {
    *direction = kCannyHorizontal;
  } else {
    *direction = ((dx >= 0) == (dy >= 0)) ? kCannyDiagonalSame
                                          : kCannyDiagonalOther;
  }
}

// Suppression verdicts besides 0: a local maximum above the low threshold
// (weak until an edge reaches it), and one above the high threshold (an
// edge). The Canny passes keep them as bits of the weak and edge planes.
constexpr uint8_t kCannyWeak = 1;
constexpr uint8_t kCannyEdge = 255;

// Non-maximum suppression of pixel x of a row: `above`, `at` and `below`
// point at column 0 of the magnitudes of the rows around it, each readable
// one element beyond both ends. A candidate stays when it is strictly larger
// than both neighbours along its direction; anything else gets 0. M is float,
// or uint16_t for the stored 16-bit magnitudes below.
template <typename M>
inline uint8_t cannySuppress(const M* above, const M* at, const M* below,
                             ptrdiff_t x, uint8_t direction, M high) {
  const M m = at[x];
  M before, after;
  switch (direction) {
    case kCannyHorizontal: before = at[x - 1]; after = at[x + 1]; break;
    case kCannyDiagonalSame: before = above[x - 1]; after = below[x + 1]; break;
    case kCannyVertical: before = above[x]; after = below[x]; break;
    case kCannyDiagonalOther: before = above[x + 1]; after = below[x - 1]; break;
    default: return 0;
  }
  if (!(m > before && m > after)) return 0;
  return m > high ? kCannyEdge : kCannyWeak;
}

// The 16-bit form of the magnitudes, used when the low threshold is at
// least 1. A candidate then has m >= 2 and is stored as m - 1, which fits 16
// bits up to m = 65536; the rest is stored as 0. The order of the stored
// values is that of the magnitudes, so suppression compares them directly.
struct CannyLimits16 {
  uint16_t low;   // candidates: m > low (low = floor of the float threshold)
  uint16_t high;  // edges: stored value > high
};

// The integer limits of the float thresholds, false when the 16-bit form
// cannot hold them: low below 1 (m = 1 would be a candidate stored as 0), or
// 65535 and above (the saturated sum of the vector pass cannot tell m =
// 65536 from 65535). m is an integer, so m > t exactly when m > floor(t).
inline bool cannyLimits16(float low, float high, CannyLimits16* limits) {
  if (!(low >= 1.0f && low < 65535.0f)) return false;
  limits->low = static_cast<uint16_t>(low);
  // m > high is m - 1 > floor(high) - 1; at 65536 and beyond no stored
  // value qualifies.
  limits->high = high >= 65536.0f
                     ? uint16_t{65535}
                     : static_cast<uint16_t>(static_cast<uint32_t>(high) - 1);
  return true;
}

inline uint16_t cannyStored16(int16_t dx, int16_t dy, uint16_t low) {
  const uint32_t m = static_cast<uint32_t>(std::abs(int32_t{dx})) +
                     static_cast<uint32_t>(std::abs(int32_t{dy}));
  return m > low ? static_cast<uint16_t>(m - 1) : uint16_t{0};
}

// cannySuppress on stored 16-bit magnitudes, the direction from the
// derivatives of the pixel.
inline uint8_t cannySuppress16(const uint16_t* above, const uint16_t* at,
                               const uint16_t* below, ptrdiff_t x, int16_t dx,
                               int16_t dy, uint16_t high) {
  float m;
  uint8_t direction;
  cannyGradient(dx, dy, 0.0f, &m, &direction);
  return cannySuppress(above, at, below, x, direction, high);
}

// In-place products of one row of 16-bit derivatives: dx (and dy) rows hold
// int16 values on entry and float squares on return, xy receives dx * dy.
// Walks from the last column to the first so that a 4-byte result never
// lands on a 2-byte value not yet read; columns from `end` on are left alone.
inline void derivativeProducts16(void* dxRow, void* dyRow, float* xy,
                                 ptrdiff_t begin, ptrdiff_t end) {
  for (ptrdiff_t x = end - 1; x >= begin; --x) {
    const float dx = static_cast<const int16_t*>(dxRow)[x];
    const float dy = static_cast<const int16_t*>(dyRow)[x];
    static_cast<float*>(dxRow)[x] = dx * dx;
    static_cast<float*>(dyRow)[x] = dy * dy;
    xy[x] = dx * dy;
  }
}

inline void derivativeProducts32f(float* dxRow, float* dyRow, float* xy,
                                  ptrdiff_t x) {
  const float dx = dxRow[x];
  const float dy = dyRow[x];
  dxRow[x] = dx * dx;
  dyRow[x] = dy * dy;
  xy[x] = dx * dy;
}

// The 0.01 of the eigenvalue tests, as the nearest single-precision value.
constexpr float kEigenEpsilon = 0.01f;
// Stands in for a zero eigenvector length.
constexpr float kTinyLength = 1.1920929e-07f;  // 2^-23

// Eigenvalues and unit eigenvectors of [[A, B], [B, C]], the sums already
// scaled: out = l1, l2, x1, y1, x2, y2. Near-degenerate matrices (one
// diagonal term or the determinant small against the larger diagonal term)
// give zeros; a nearly diagonal one is reported as it stands.
inline void eigenValsVecs(float a, float b, float c, float* out) {
  const float big = a > c ? a : c;
  const float small = a > c ? c : a;
  const float limit = kEigenEpsilon * big;
  if (small < limit) {
    for (int i = 0; i < 6; ++i) out[i] = 0.0f;
    return;
  }
  if (std::fabs(b) < limit) {
    out[0] = a; out[1] = c; out[2] = 1.0f; out[3] = 0.0f; out[4] = 0.0f; out[5] = 1.0f;
    return;
  }
  const float det = a * c - b * b;
  if (det < limit) {
    for (int i = 0; i < 6; ++i) out[i] = 0.0f;
    return;
  }
  const float trace = a + c;
  const float root = std::sqrt(trace * trace - 4.0f * det);
  const float l1 = (trace + root) * 0.5f;
  const float l2 = (trace - root) * 0.5f;
  float len1 = std::sqrt((l1 - a) * (l1 - a) + b * b);
  float len2 = std::sqrt((l2 - a) * (l2 - a) + b * b);
  if (len1 == 0.0f) len1 = kTinyLength;
  if (len2 == 0.0f) len2 = kTinyLength;
  out[0] = l1;
  out[1] = l2;
  out[2] = b / len1;
  out[3] = (l1 - a) / len1;
  out[4] = b / len2;
  out[5] = (l2 - a) / len2;
}

// The smaller eigenvalue of the unscaled sums, scaled at the end.
inline float minEigenVal(float a, float b, float c, float scale) {
  const float ha = 0.5f * a;
  const float hc = 0.5f * c;
  const float d = ha - hc;
  return scale * ((ha + hc) - std::sqrt(b * b + d * d));
}

// Column x of the 3-row sums of dx^2, dx dy and dy^2 (see
// kernels::cornerRow3x3): integers below 2^24, exact in any order.
inline void cornerColumns3(const kernels::DerivativeRows3& rows, ptrdiff_t x,
                           float* xx, float* xy, float* yy) {
  float sxx = 0.0f, sxy = 0.0f, syy = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float gx = rows.dx[i][x];
    const float gy = rows.dy[i][x];
    sxx += gx * gx;
    sxy += gx * gy;
    syy += gy * gy;
  }
  xx[x] = sxx;
  xy[x] = sxy;
  yy[x] = syy;
}

// The sum of elements x - 1, x and x + 1.
inline float across3(const float* c, ptrdiff_t x) {
  return c[x - 1] + c[x] + c[x + 1];
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_FEATURES_FEATURES_SCALAR_H_
