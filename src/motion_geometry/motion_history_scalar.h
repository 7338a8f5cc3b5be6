// Per-pixel motion-history update on float bit patterns: the tail of the
// vector kernel and the reference the tests compare it with.
#ifndef DERIVI6_KERNELS_MOTION_HISTORY_SCALAR_H_
#define DERIVI6_KERNELS_MOTION_HISTORY_SCALAR_H_

#include <cstdint>

namespace derivi6 {
namespace scalar {

// Signed integer that orders float patterns as sign-magnitude numbers:
// patterns with the sign clear are their own key, patterns with the sign set
// become the complement of their magnitude, so -0.0 sorts just below +0.0 and
// NaN patterns sort beyond the infinities of their sign.
inline int32_t floatOrderKey(uint32_t bits) {
  return (bits & 0x80000000u) ? static_cast<int32_t>(~(bits & 0x7FFFFFFFu))
                              : static_cast<int32_t>(bits);
}

// m < thr in float order. A positive threshold pattern lets the raw patterns
// be compared as signed integers (every negative pattern is below it); any
// other threshold needs both keys.
inline bool historyOlder(uint32_t m, uint32_t thr) {
  if (static_cast<int32_t>(thr) > 0) {
    return static_cast<int32_t>(m) < static_cast<int32_t>(thr);
  }
  return floatOrderKey(m) < floatOrderKey(thr);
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

#endif  // DERIVI6_KERNELS_MOTION_HISTORY_SCALAR_H_
