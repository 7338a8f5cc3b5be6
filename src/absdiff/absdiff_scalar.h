// SPDX-License-Identifier: BSD-3-Clause
// Plain per-pixel absolute differences: the tails of the vector kernels and
// the reference the tests compare them with.
#ifndef DERIVI6_ABSDIFF_ABSDIFF_SCALAR_H_
#define DERIVI6_ABSDIFF_ABSDIFF_SCALAR_H_

#include <cmath>
#include <cstdint>

namespace derivi6 {
namespace scalar {

// |a - b| = sat(a - b) + sat(b - a); one term is always zero.
inline uint8_t absDiff8u(uint8_t a, uint8_t b) {
  const int ab = a > b ? a - b : 0;
  const int ba = b > a ? b - a : 0;
  return static_cast<uint8_t>(ab + ba);
}

inline float absDiff32f(float a, float b) { return std::fabs(a - b); }

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_ABSDIFF_ABSDIFF_SCALAR_H_
