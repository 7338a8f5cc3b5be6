// SPDX-License-Identifier: BSD-3-Clause
// The order key of a 32-bit float pattern: a signed integer whose order is
// that of the floats, -NaN < -inf < ... < -0.0 < +0.0 < ... < +inf < +NaN.
// A pattern with the sign bit clear is its own key; one with the sign bit
// set keeps it and has its magnitude bits inverted. The map is its own
// inverse, so a key turns back into the very pattern it came from (NaN
// payloads included). Minimum, maximum and threshold comparisons of floats
// thus become signed integer comparisons that never depend on the float
// unit. FloatOrderKey in order_key-inl.h is the vector twin.
#ifndef DERIVI6_SIMD_ORDER_KEY_H_
#define DERIVI6_SIMD_ORDER_KEY_H_

#include <cstdint>
#include <cstring>

namespace derivi6 {

// Key of a pattern, and pattern of a key.
constexpr int32_t floatOrderKey(int32_t bits) {
  return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
}

inline int32_t orderKeyOf(float v) {
  int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return floatOrderKey(bits);
}

inline float floatOfOrderKey(int32_t key) {
  const int32_t bits = floatOrderKey(key);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace derivi6

#endif  // DERIVI6_SIMD_ORDER_KEY_H_
