// SPDX-License-Identifier: BSD-3-Clause
// The simd folder: per-target helpers several families share. This file
// holds small vector utilities; order_key.h and order_key-inl.h the float
// order key and its vector twin; reduce_scalar.h and reduce-inl.h the
// masked reduction of the statistics and norms, its front door and its
// scalar twin. Each -inl.h is compiled once per target inside a family's
// *_hwy.cpp.
//
// Include after hwy/highway.h inside a foreach_target translation unit.
#if defined(DERIVI6_SIMD_SIMD_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DERIVI6_SIMD_SIMD_INL_H_
#undef DERIVI6_SIMD_SIMD_INL_H_
#else
#define DERIVI6_SIMD_SIMD_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// Runs `vec(x)` for vectors covering lanes [begin, end) of a row, moving the
// last vector back to end there instead of leaving a scalar tail, so a few
// lanes are computed twice. Only for outputs that are not inputs of the same
// pass. A range shorter than one vector runs `tail(x)` per lane.
template <class D, class VecBody, class TailBody>
HWY_INLINE void ForEachVectorOverlapped(D d, size_t begin, size_t end,
                                        const VecBody& vec,
                                        const TailBody& tail) {
  const size_t lanes = hn::Lanes(d);
  if (end < begin + lanes) {
    for (size_t x = begin; x < end; ++x) tail(x);
    return;
  }
  size_t x = begin;
  for (; x + lanes <= end; x += lanes) vec(x);
  if (x < end) vec(end - lanes);
}

// Each 16-bit lane of `pairs` holds two unsigned bytes; returns per lane
// low byte x low byte of `weights` + high byte x high byte of `weights`.
// Weights must lie in 0..127 and each result below 32768: x86 multiplies the
// weights as signed bytes and saturates to int16. (This Highway has no
// widening multiply-add of byte pairs.)
template <class V>
HWY_INLINE V MulAddBytePairs(V pairs, V weights) {
#if HWY_TARGET == HWY_AVX3
  static_assert(sizeof(pairs.raw) == 64, "full vectors only");
  return V{_mm512_maddubs_epi16(pairs.raw, weights.raw)};
#elif HWY_TARGET == HWY_AVX2
  static_assert(sizeof(pairs.raw) == 32, "full vectors only");
  return V{_mm256_maddubs_epi16(pairs.raw, weights.raw)};
#elif HWY_TARGET == HWY_SSE4
  return V{_mm_maddubs_epi16(pairs.raw, weights.raw)};
#else
  const hn::DFromV<V> d;
  const V lowByte = hn::Set(d, 0x00FF);
  return hn::Add(hn::Mul(hn::And(pairs, lowByte), hn::And(weights, lowByte)),
                 hn::Mul(hn::ShiftRight<8>(pairs), hn::ShiftRight<8>(weights)));
#endif
}

// Lanes(df) pixels starting at p as floats. 8-bit values widen exactly, so
// this equals looking them up in the byte-to-float table.
template <class DF>
HWY_INLINE hn::Vec<DF> LoadAsFloat(DF df, const float* p) {
  return hn::LoadU(df, p);
}
template <class DF, typename T8>
HWY_INLINE hn::Vec<DF> LoadAsFloat(DF df, const T8* p) {
  static_assert(sizeof(T8) == 1, "8-bit pixels");
  const hn::Rebind<T8, DF> d8;
  const hn::Rebind<int32_t, DF> di;
  return hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, p)));
}

// The smallest and largest lane as a scalar, from vector reductions (a
// round trip through memory would tie the running vectors to the stack).
// This Highway reduces 16-bit lanes but not bytes, so bytes are put in
// unsigned order and each pair reduced into one 16-bit lane first.
namespace detail {
template <bool kMax, class D>
HWY_INLINE hn::TFromD<D> ReduceLanes(D d, hn::Vec<D> v) {
#if HWY_TARGET == HWY_SCALAR
  (void)d;
  return hn::GetLane(v);
#else
  using T = hn::TFromD<D>;
  if constexpr (sizeof(T) == 1) {
    const hn::RebindToUnsigned<D> du;
    const hn::Repartition<uint16_t, D> d16;
    const uint8_t flip = std::is_signed<T>::value ? 0x80 : 0x00;
    const auto u = hn::Xor(hn::BitCast(du, v), hn::Set(du, flip));
    const auto w = hn::BitCast(d16, u);
    const auto lo = hn::And(w, hn::Set(d16, uint16_t{0xFF}));
    const auto hi = hn::ShiftRight<8>(w);
    const uint16_t r =
        kMax ? hn::GetLane(hn::MaxOfLanes(d16, hn::Max(lo, hi)))
             : hn::GetLane(hn::MinOfLanes(d16, hn::Min(lo, hi)));
    return static_cast<T>(static_cast<uint8_t>(r ^ flip));
  } else {
    return kMax ? hn::GetLane(hn::MaxOfLanes(d, v))
                : hn::GetLane(hn::MinOfLanes(d, v));
  }
#endif
}
}  // namespace detail

template <class D>
HWY_INLINE hn::TFromD<D> MinOfLanesScalar(D d, hn::Vec<D> v) {
  return detail::ReduceLanes<false>(d, v);
}
template <class D>
HWY_INLINE hn::TFromD<D> MaxOfLanesScalar(D d, hn::Vec<D> v) {
  return detail::ReduceLanes<true>(d, v);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#endif  // DERIVI6_SIMD_SIMD_INL_H_
