// Vector helpers shared by the packed kernels, compiled once per SIMD target.
//
// Include after hwy/highway.h inside a foreach_target translation unit.
#if defined(DERIVI6_KERNELS_SIMD_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DERIVI6_KERNELS_SIMD_INL_H_
#undef DERIVI6_KERNELS_SIMD_INL_H_
#else
#define DERIVI6_KERNELS_SIMD_INL_H_
#endif

#include <cstddef>

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// |a - b| for unsigned lanes: one of the two saturated differences is zero,
// so their OR is exact. (Integer AbsDiff is missing from this Highway.)
template <class V>
HWY_INLINE V AbsDiffUnsigned(V a, V b) {
  return hn::Or(hn::SaturatedSub(a, b), hn::SaturatedSub(b, a));
}

// Runs `vec(x)` for every full vector of a row of n lanes, four at a time
// while they last, and `tail(x)` for each remaining lane, so nothing is read
// or written past the row's end.
template <class D, class VecBody, class TailBody>
HWY_INLINE void ForEachVector(D d, size_t n, const VecBody& vec,
                              const TailBody& tail) {
  const size_t lanes = hn::Lanes(d);
  size_t x = 0;
  if (n >= 4 * lanes) {
    for (; x <= n - 4 * lanes; x += 4 * lanes) {
      vec(x);
      vec(x + lanes);
      vec(x + 2 * lanes);
      vec(x + 3 * lanes);
    }
  }
  for (; x + lanes <= n; x += lanes) vec(x);
  for (; x < n; ++x) tail(x);
}

// Signed integer key that orders 32-bit float patterns as sign-magnitude
// numbers: a pattern with the sign set has its magnitude bits inverted, so
// -0.0 sorts below +0.0 (same as scalar::floatOrderKey).
template <class V>
HWY_INLINE V FloatOrderKey(V bits) {
  const hn::DFromV<V> d;
  return hn::Xor(bits, hn::And(hn::BroadcastSignBit(bits), hn::Set(d, 0x7FFFFFFF)));
}

// Loads Lanes(d16) 8-bit elements at p widened to 16-bit lanes: zero-extended
// for uint8_t, sign-extended for int8_t.
template <class D16, typename T8>
HWY_INLINE hn::VFromD<D16> LoadWidened(D16 d16, const T8* HWY_RESTRICT p) {
  const hn::Rebind<T8, D16> d8;
  return hn::PromoteTo(d16, hn::LoadU(d8, p));
}

// sum + the products a * b of int16 lanes, adjacent pairs of products added
// into one int32 lane (a widening multiply-add). Which pair lands in which
// lane is unspecified: only the total over all lanes is meaningful.
template <class D32, class V16>
HWY_INLINE hn::VFromD<D32> MulPairsAccumulate(D32 d32, V16 a, V16 b,
                                              hn::VFromD<D32> sum) {
  auto rest = hn::Zero(d32);
  sum = hn::ReorderWidenMulAccumulate(d32, a, b, sum, rest);
  return hn::Add(sum, rest);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#endif  // DERIVI6_KERNELS_SIMD_INL_H_
