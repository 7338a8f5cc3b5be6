// SPDX-License-Identifier: BSD-3-Clause
// Per-pixel motion-history update on float bit patterns: the tail of the
// vector kernel and the reference the tests compare it with.
#ifndef DERIVI6_MOTION_GEOMETRY_MOTION_HISTORY_SCALAR_H_
#define DERIVI6_MOTION_GEOMETRY_MOTION_HISTORY_SCALAR_H_

#include <cstdint>

#include "simd/order_key.h"

namespace derivi6 {
namespace scalar {

// m < thr in float order (simd/order_key.h). A positive threshold pattern
// lets the raw patterns be compared as signed integers (every negative
// pattern is below it); any other threshold needs both keys.
inline bool historyOlder(uint32_t m, uint32_t thr) {
  if (static_cast<int32_t>(thr) > 0) {
    return static_cast<int32_t>(m) < static_cast<int32_t>(thr);
  }
  return floatOrderKey(static_cast<int32_t>(m)) <
         floatOrderKey(static_cast<int32_t>(thr));
}

// A moving pixel takes the timestamp, a still pixel older than the threshold
// is cleared to +0.0, any other keeps its value. All values are bit patterns.
inline uint32_t updateHistory(uint8_t silhouette, uint32_t m, uint32_t timestamp,
                              uint32_t thr) {
  if (silhouette != 0) return timestamp;
  return historyOlder(m, thr) ? 0u : m;
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_MOTION_GEOMETRY_MOTION_HISTORY_SCALAR_H_
