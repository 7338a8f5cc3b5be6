// SPDX-License-Identifier: BSD-3-Clause
// Grey erosion and dilation one element at a time: the tails of the vector
// workers, and a direct reference (minimum or maximum over the element with
// replicated borders) that the tests compare the workers with.
//
// 8u values compare as unsigned bytes, 32f values by the order keys of their
// bit patterns (simd/order_key.h). The key map is its own inverse, so results
// are always bit patterns of the inputs (or the empty-element value), -0.0
// sorts below +0.0 and NaNs sort beyond the infinities on their sign's side.
#ifndef DERIVI6_MORPHOLOGY_MORPHOLOGY_SCALAR_H_
#define DERIVI6_MORPHOLOGY_MORPHOLOGY_SCALAR_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "simd/order_key.h"

namespace derivi6 {
namespace scalar {

// The key of a pixel element: a byte is its own, a 32f bit pattern has its
// order key (and a key its pattern).
inline uint8_t orderKey(uint8_t v) { return v; }
inline int32_t orderKey(int32_t bits) { return floatOrderKey(bits); }

// Erosion keeps the lower key, dilation the higher. `empty` is the key of an
// element without members: 255 / 0 for 8u, 0x7FFFFFFF / 0xFFFFFFFF as 32f
// bit patterns (keys INT32_MAX / INT32_MIN).
struct Erode {
  template <typename T>
  static T fold(T a, T b) { return b < a ? b : a; }
  template <typename T>
  static constexpr T empty() { return std::numeric_limits<T>::max(); }
};
struct Dilate {
  template <typename T>
  static T fold(T a, T b) { return b > a ? b : a; }
  template <typename T>
  static constexpr T empty() { return std::numeric_limits<T>::min(); }
};

inline int clampIndex(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// Direct reference over a whole image. members holds maskWidth x maskHeight
// bytes in row order, nonzero for a member. Pixel keys: K is uint8_t for 8u
// images and int32_t (bit patterns) for 32f; rows are `step` bytes apart.
template <class Op, typename K>
void morphologyReference(const void* src, ptrdiff_t srcStep, void* dst,
                         ptrdiff_t dstStep, int width, int height, int channels,
                         int maskWidth, int maskHeight, int anchorX,
                         int anchorY, const uint8_t* members) {
  auto load = [&](int x, int y, int c) {
    K v;
    std::memcpy(&v,
                static_cast<const char*>(src) + srcStep * y +
                    (static_cast<ptrdiff_t>(x) * channels + c) * sizeof(K),
                sizeof v);
    return orderKey(v);
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        K acc = Op::template empty<K>();
        for (int v = 0; v < maskHeight; ++v) {
          for (int u = 0; u < maskWidth; ++u) {
            if (!members[v * maskWidth + u]) continue;
            acc = Op::fold(acc, load(clampIndex(x + u - anchorX, width - 1),
                                     clampIndex(y + v - anchorY, height - 1), c));
          }
        }
        const K out = orderKey(acc);
        std::memcpy(static_cast<char*>(dst) + dstStep * y +
                        (static_cast<ptrdiff_t>(x) * channels + c) * sizeof(K),
                    &out, sizeof out);
      }
    }
  }
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_MORPHOLOGY_MORPHOLOGY_SCALAR_H_
