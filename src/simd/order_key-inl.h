// SPDX-License-Identifier: BSD-3-Clause
// The vector twin of floatOrderKey (order_key.h), compiled once per SIMD
// target: the same key for every lane of 32-bit float patterns.
//
// Include after hwy/highway.h inside a foreach_target translation unit.
#if defined(DERIVI6_SIMD_ORDER_KEY_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DERIVI6_SIMD_ORDER_KEY_INL_H_
#undef DERIVI6_SIMD_ORDER_KEY_INL_H_
#else
#define DERIVI6_SIMD_ORDER_KEY_INL_H_
#endif

#include "hwy/highway.h"
#include "simd/order_key.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Lanes of int32 float patterns to their keys; a lane with the sign bit set
// has its magnitude bits inverted.
template <class V>
HWY_INLINE V FloatOrderKey(V bits) {
  const hn::DFromV<V> d;
  return hn::Xor(bits, hn::And(hn::BroadcastSignBit(bits), hn::Set(d, 0x7FFFFFFF)));
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#endif  // DERIVI6_SIMD_ORDER_KEY_INL_H_
