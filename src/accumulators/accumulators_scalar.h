// SPDX-License-Identifier: BSD-3-Clause
// Accumulation into 32f images, one pixel at a time: the tails of the vector
// kernels and the reference the tests compare them with.
//
// 8-bit values become floats through the exported conversion table; squares
// and products of 8-bit values are exact in single precision (at most
// 255 x 255), so each result is rounded once, when it is stored. The
// running average is evaluated as d + (s - d) x alpha, so alpha is the
// weight of the new sample.
#ifndef DERIVI6_ACCUMULATORS_ACCUMULATORS_SCALAR_H_
#define DERIVI6_ACCUMULATORS_ACCUMULATORS_SCALAR_H_

#include <cstdint>

#include "derivi6.h"

namespace derivi6 {

enum class AccumulateOp { kAdd, kAddSquare, kAddProduct, kAddWeighted };

namespace scalar {

inline float toFloat(uint8_t v) { return m6__rxcv8to32f[v + 128]; }
inline float toFloat(int8_t v) { return m6__rxcv8to32f[v + 128]; }
inline float toFloat(float v) { return v; }

// The new accumulator value for accumulator d and sources s1, s2 (s2 is read
// by kAddProduct only).
template <AccumulateOp kOp, typename T>
inline float accumulate(float d, T s1, T s2, float alpha) {
  const float a = toFloat(s1);
  switch (kOp) {
    case AccumulateOp::kAdd:
      return d + a;
    case AccumulateOp::kAddSquare:
      return d + a * a;
    case AccumulateOp::kAddProduct:
      return d + a * toFloat(s2);
    case AccumulateOp::kAddWeighted:
      return d + (a - d) * alpha;
  }
  return d;
}

// Masked forms: a pixel whose mask byte is zero keeps its accumulator value,
// bit for bit, whatever its sources hold.
template <AccumulateOp kOp, typename T>
inline float accumulateMasked(float d, T s1, T s2, uint8_t mask, float alpha) {
  return mask != 0 ? accumulate<kOp>(d, s1, s2, alpha) : d;
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_ACCUMULATORS_ACCUMULATORS_SCALAR_H_
