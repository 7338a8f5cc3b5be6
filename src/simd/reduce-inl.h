// SPDX-License-Identifier: BSD-3-Clause
// Masked reductions over a ROI, compiled once per SIMD target: the loop that
// the statistics and norm kernels share. The flags, images and totals are
// described in reduce_scalar.h; a kernel file calls
//
//   Reduce<kReduceMasked | kReduceSumAbs>(images, totals);
//
// inside its HWY_NAMESPACE and gets the same totals as scalar::reduce.
//
// 8-bit data: one vector of pixels at a time, |v| (or |a - b|, from the two
// saturating differences; 8s data biased by 128 first) is formed in unsigned
// bytes and ANDed with the selection (mask byte != 0). Sums of bytes go
// through SumsOf8 into 64-bit lanes, squares through a 16x16->32-bit
// multiply-add into 32-bit lanes, maxima stay in bytes. Every kReduceSpan
// pixels the lanes are added into the 128-bit totals, before the 32-bit
// square lanes could wrap. The signed sum of 8s data is taken of the biased
// bytes and corrected by 128 x count. Row tails shorter than a vector go
// through the scalar path.
//
// 32f data: vectors of floats, unselected lanes zeroed before use, widened
// to double halves and accumulated in double lanes (the order of additions
// differs from the scalar path, so sums may differ in the last bits).
//
// Include after hwy/highway.h inside a foreach_target translation unit.
#if defined(DERIVI6_SIMD_REDUCE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef DERIVI6_SIMD_REDUCE_INL_H_
#undef DERIVI6_SIMD_REDUCE_INL_H_
#else
#define DERIVI6_SIMD_REDUCE_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "hwy/highway.h"
#include "simd/reduce_scalar.h"
#include "simd/simd-inl.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR

// One lane gains nothing over the scalar path.
template <unsigned kFlags, typename T>
HWY_INLINE void Reduce(const ReduceImages<T>& im, ReduceTotals<T>& t) {
  scalar::reduce<kFlags>(im, t);
}

#else  // HWY_TARGET != HWY_SCALAR

namespace reduce_detail {

// The lanes of the pixels starting at pixel x: the pixels themselves, or
// element `channel` of 3-element pixels.
template <unsigned kFlags, class D, typename T>
HWY_INLINE hn::Vec<D> LoadChannel(D d, const T* p, size_t x, int channel) {
  if constexpr ((kFlags & kReduceC3) != 0) {
    hn::Vec<D> c0, c1, c2;
    hn::LoadInterleaved3(d, p + 3 * x, c0, c1, c2);
    return channel == 0 ? c0 : (channel == 1 ? c1 : c2);
  } else {
    return hn::LoadU(d, p + x);
  }
}

// Horizontal helpers, used only when a span is flushed.
template <class D>
HWY_INLINE uint64_t SumLanesU64(D d64, hn::Vec<D> v) {
  return hn::GetLane(hn::SumOfLanes(d64, v));
}

// Sum of the (non-negative) 32-bit lanes as a 64-bit value.
template <class D32>
HWY_INLINE uint64_t SumLanesU32(D32 d32, hn::Vec<D32> v) {
  const hn::Repartition<uint64_t, D32> d64;
  const auto wide = hn::BitCast(d64, v);
  const auto low = hn::And(wide, hn::Set(d64, 0xFFFFFFFFull));
  return SumLanesU64(d64, hn::Add(low, hn::ShiftRight<32>(wide)));
}

template <class D>
HWY_INLINE uint32_t MaxLanesU8(D d, hn::Vec<D> v) {
  alignas(64) uint8_t lanes[HWY_MAX_BYTES];
  hn::StoreU(v, d, lanes);
  uint32_t m = 0;
  for (size_t i = 0; i < hn::Lanes(d); ++i) m = lanes[i] > m ? lanes[i] : m;
  return m;
}

template <class D>
HWY_INLINE double SumLanesF64(D d, hn::Vec<D> v) {
  return hn::GetLane(hn::SumOfLanes(d, v));
}

template <class D>
HWY_INLINE double MaxLanesF64(D d, hn::Vec<D> v) {
  alignas(64) double lanes[HWY_MAX_BYTES / 8];
  hn::StoreU(v, d, lanes);
  double m = 0.0;
  for (size_t i = 0; i < hn::Lanes(d); ++i) m = lanes[i] > m ? lanes[i] : m;
  return m;
}

// Vector accumulators of 8-bit data between two flushes. The caller keeps
// them in a State of local variables and passes it to the folds and
// flushes: scalable vectors cannot be members of a class.
template <unsigned kFlags, typename T>
struct Accumulator8 {
  using D8 = hn::ScalableTag<uint8_t>;
  using D16 = hn::Repartition<int16_t, D8>;
  using D32 = hn::Repartition<int32_t, D8>;
  using D64 = hn::Repartition<uint64_t, D8>;
  using V8 = hn::Vec<D8>;
  using V16 = hn::Vec<D16>;
  using V32 = hn::Vec<D32>;
  using V64 = hn::Vec<D64>;

  static constexpr bool kSigned = std::is_signed<T>::value;
  // The signed sum of 8s data needs the count to remove the bias.
  static constexpr bool kCount =
      (kFlags & kReduceCount) != 0 || (kSigned && (kFlags & kReduceSum) != 0);
  static constexpr bool kRef = (kFlags & kReduceRef) != 0;

  // Zeroes the accumulators.
  HWY_INLINE static void Clear(V64& sum, V64& sumAbs, V64& refSumAbs, V64& count,
                               V32& sumSq, V32& refSumSq, V8& maxAbs, V8& refMaxAbs) {
    sum = sumAbs = refSumAbs = count = hn::Zero(D64());
    sumSq = refSumSq = hn::Zero(D32());
    maxAbs = refMaxAbs = hn::Zero(D8());
  }

  // Folds one vector of pixels; `sel` is 0xFF for selected pixels, 0x00
  // elsewhere (all 0xFF without a mask).
  HWY_INLINE static void Fold(V8 a, V8 b, V8 sel, V64& sum, V64& sumAbs,
                              V64& refSumAbs, V64& count, V32& sumSq,
                              V32& refSumSq, V8& maxAbs, V8& refMaxAbs) {
    const D8 d8;
    const V8 bias = hn::Set(d8, uint8_t{0x80});
    if constexpr ((kFlags & kReduceSum) != 0) {
      const V8 v = kSigned ? hn::Xor(a, bias) : a;
      sum = hn::Add(sum, hn::SumsOf8(Selected(v, sel)));
    }
    if constexpr ((kFlags & (kReduceSumAbs | kReduceSumSq | kReduceMaxAbs)) != 0) {
      V8 mag;
      if constexpr ((kFlags & kReduceDiff) != 0) {
        mag = kSigned ? AbsDiffUnsigned(hn::Xor(a, bias), hn::Xor(b, bias))
                      : AbsDiffUnsigned(a, b);
      } else {
        mag = Magnitude(a);
      }
      FoldMagnitude(Selected(mag, sel), sumAbs, sumSq, maxAbs);
      if constexpr (kRef) {
        FoldMagnitude(Selected(Magnitude(b), sel), refSumAbs, refSumSq, refMaxAbs);
      }
    }
    if constexpr (kCount) {
      count = hn::Add(count, hn::SumsOf8(hn::And(sel, hn::Set(d8, 1))));
    }
  }

  // Adds the lanes into the totals; the caller clears them after.
  HWY_INLINE static void Flush(IntTotals& t, V64 sum, V64 sumAbs, V64 refSumAbs,
                               V64 count, V32 sumSq, V32 refSumSq, V8 maxAbs,
                               V8 refMaxAbs) {
    const D64 d64;
    uint64_t n = 0;
    if constexpr (kCount) n = SumLanesU64(d64, count);
    if constexpr ((kFlags & kReduceSum) != 0) {
      const uint64_t total = SumLanesU64(d64, sum);
      if (kSigned) {
        // n <= kReduceSpan, so both terms fit int64.
        t.sum.addSigned(static_cast<int64_t>(total) - 128 * static_cast<int64_t>(n));
      } else {
        t.sum.add(total);
      }
    }
    FlushMagnitude(sumAbs, sumSq, maxAbs, t.sumAbs, t.sumSq, t.maxAbs);
    if constexpr (kRef) {
      FlushMagnitude(refSumAbs, refSumSq, refMaxAbs, t.refSumAbs, t.refSumSq,
                     t.refMaxAbs);
    }
    if constexpr ((kFlags & kReduceCount) != 0) t.count += n;
  }

 private:
  HWY_INLINE static V8 Selected(V8 v, V8 sel) {
    return (kFlags & kReduceMasked) != 0 ? hn::And(v, sel) : v;
  }

  // |v| in unsigned bytes: 8u as it is, 8s with |-128| = 128.
  HWY_INLINE static V8 Magnitude(V8 v) {
    if constexpr (kSigned) {
      const hn::Repartition<int8_t, D8> di;
      return hn::BitCast(D8(), hn::Abs(hn::BitCast(di, v)));
    } else {
      return v;
    }
  }

  HWY_INLINE static void FoldMagnitude(V8 mag, V64& sumAbs, V32& sumSq, V8& maxAbs) {
    if constexpr ((kFlags & kReduceSumAbs) != 0) {
      sumAbs = hn::Add(sumAbs, hn::SumsOf8(mag));
    }
    if constexpr ((kFlags & kReduceSumSq) != 0) {
      // Even and odd bytes as 16-bit lanes 0..255; pairs of squares add into
      // 32-bit lanes (at most 4 x 255^2 per lane per vector).
      const D16 d16;
      const D32 d32;
      const V16 wide = hn::BitCast(d16, mag);
      const V16 even = hn::And(wide, hn::Set(d16, int16_t{0xFF}));
      const V16 odd = hn::BitCast(
          d16, hn::ShiftRight<8>(hn::BitCast(hn::RebindToUnsigned<D16>(), wide)));
      V32 unused = hn::Zero(d32);
      sumSq = hn::ReorderWidenMulAccumulate(d32, even, even, sumSq, unused);
      sumSq = hn::ReorderWidenMulAccumulate(d32, odd, odd, sumSq, unused);
      sumSq = hn::Add(sumSq, unused);
    }
    if constexpr ((kFlags & kReduceMaxAbs) != 0) maxAbs = hn::Max(maxAbs, mag);
  }

  HWY_INLINE static void FlushMagnitude(V64 sumAbs, V32 sumSq, V8 maxAbs,
                                        Wide& tSumAbs, Wide& tSumSq,
                                        uint32_t& tMaxAbs) {
    if constexpr ((kFlags & kReduceSumAbs) != 0) {
      tSumAbs.add(SumLanesU64(D64(), sumAbs));
    }
    if constexpr ((kFlags & kReduceSumSq) != 0) {
      tSumSq.add(SumLanesU32(D32(), sumSq));
    }
    if constexpr ((kFlags & kReduceMaxAbs) != 0) {
      const uint32_t m = MaxLanesU8(D8(), maxAbs);
      tMaxAbs = m > tMaxAbs ? m : tMaxAbs;
    }
  }
};

template <unsigned kFlags, typename T>
HWY_INLINE void Reduce8(const ReduceImages<T>& im, IntTotals& t) {
  using Acc = Accumulator8<kFlags, T>;
  const typename Acc::D8 d;
  const size_t lanes = hn::Lanes(d);
  const size_t width = static_cast<size_t>(im.shape.width);
  const size_t vecEnd = width - width % lanes;
  const size_t span = static_cast<size_t>(kReduceSpan);
  typename Acc::V64 sum, sumAbs, refSumAbs, count;
  typename Acc::V32 sumSq, refSumSq;
  typename Acc::V8 maxAbs, refMaxAbs;
  const auto flush = [&] {
    Acc::Flush(t, sum, sumAbs, refSumAbs, count, sumSq, refSumSq, maxAbs, refMaxAbs);
    Acc::Clear(sum, sumAbs, refSumAbs, count, sumSq, refSumSq, maxAbs, refMaxAbs);
  };
  Acc::Clear(sum, sumAbs, refSumAbs, count, sumSq, refSumSq, maxAbs, refMaxAbs);
  size_t pending = 0;        // pixels in the accumulators since the last flush
  scalar::SpanSums tail;     // row tails: fewer than `lanes` pixels per row
  const auto allSelected = hn::Set(d, uint8_t{0xFF});
  const auto zero = hn::Zero(d);
  for (ptrdiff_t y = 0; y < im.shape.height; ++y) {
    const scalar::RowPointers<kFlags, T> p(im, y);
    const uint8_t* a = reinterpret_cast<const uint8_t*>(p.a);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p.b);
    size_t x = 0;
    while (x < vecEnd) {
      if (pending == span) {
        flush();
        pending = 0;
      }
      const size_t chunkEnd = vecEnd - x < span - pending ? vecEnd : x + (span - pending);
      pending += chunkEnd - x;
      for (; x < chunkEnd; x += lanes) {
        auto sel = allSelected;
        if constexpr ((kFlags & kReduceMasked) != 0) {
          sel = hn::VecFromMask(d, hn::Ne(hn::LoadU(d, p.m + x), zero));
        }
        const auto va = LoadChannel<kFlags>(d, a, x, im.channel);
        const auto vb = (kFlags & (kReduceDiff | kReduceRef)) != 0
                            ? LoadChannel<kFlags>(d, b, x, im.channel)
                            : zero;
        Acc::Fold(va, vb, sel, sum, sumAbs, refSumAbs, count, sumSq, refSumSq,
                  maxAbs, refMaxAbs);
      }
    }
    scalar::reducePixels<kFlags>(p.a, p.b, p.m, im.channel,
                                 static_cast<ptrdiff_t>(vecEnd),
                                 im.shape.width, tail);
  }
  flush();
  scalar::flushSpan<kFlags>(tail, t);
}

// Double lanes of 32f data: one set folds the lower halves of the float
// vectors, another the upper halves, so the two chains of additions run
// side by side. Each set is seven local vectors of the caller (scalable
// vectors cannot be members), passed by reference.
template <unsigned kFlags, class VD>
HWY_INLINE void FoldDoubles(VD a, VD b, VD& sum, VD& sumAbs, VD& sumSq, VD& maxAbs,
                            VD& refSumAbs, VD& refSumSq, VD& refMaxAbs) {
  const VD v = (kFlags & kReduceDiff) != 0 ? hn::Sub(a, b) : a;
  const VD mag = hn::Abs(v);
  if constexpr ((kFlags & kReduceSum) != 0) sum = hn::Add(sum, v);
  if constexpr ((kFlags & kReduceSumAbs) != 0) sumAbs = hn::Add(sumAbs, mag);
  if constexpr ((kFlags & kReduceSumSq) != 0) sumSq = hn::MulAdd(v, v, sumSq);
  if constexpr ((kFlags & kReduceMaxAbs) != 0) maxAbs = hn::Max(maxAbs, mag);
  if constexpr ((kFlags & kReduceRef) != 0) {
    const VD ref = hn::Abs(b);
    if constexpr ((kFlags & kReduceSumAbs) != 0) refSumAbs = hn::Add(refSumAbs, ref);
    if constexpr ((kFlags & kReduceSumSq) != 0) refSumSq = hn::MulAdd(b, b, refSumSq);
    if constexpr ((kFlags & kReduceMaxAbs) != 0) refMaxAbs = hn::Max(refMaxAbs, ref);
  }
}

template <unsigned kFlags>
HWY_INLINE void Reduce32f(const ReduceImages<float>& im, FloatTotals& t) {
  const hn::ScalableTag<float> df;
  const hn::Half<decltype(df)> dh;
  const hn::Repartition<double, decltype(df)> dd;
  const hn::Rebind<uint8_t, decltype(df)> dm8;
  const hn::Rebind<uint32_t, decltype(df)> dm32;
  using VD = hn::Vec<decltype(dd)>;
  const size_t lanes = hn::Lanes(df);
  const size_t width = static_cast<size_t>(im.shape.width);
  const size_t vecEnd = width - width % lanes;
  constexpr bool kTwo = (kFlags & (kReduceDiff | kReduceRef)) != 0;

  // The lower set (L) and the upper set (U).
  VD sumL = hn::Zero(dd), sumAbsL = sumL, sumSqL = sumL, maxAbsL = sumL,
     refSumAbsL = sumL, refSumSqL = sumL, refMaxAbsL = sumL;
  VD sumU = sumL, sumAbsU = sumL, sumSqU = sumL, maxAbsU = sumL,
     refSumAbsU = sumL, refSumSqU = sumL, refMaxAbsU = sumL;
  uint64_t count = 0;
  for (ptrdiff_t y = 0; y < im.shape.height; ++y) {
    const scalar::RowPointers<kFlags, float> p(im, y);
    for (size_t x = 0; x < vecEnd; x += lanes) {
      auto a = LoadChannel<kFlags>(df, p.a, x, im.channel);
      auto b = kTwo ? LoadChannel<kFlags>(df, p.b, x, im.channel) : hn::Zero(df);
      if constexpr ((kFlags & kReduceMasked) != 0) {
        // Unselected lanes become +0.0 whatever their bits.
        const auto m32 = hn::PromoteTo(dm32, hn::LoadU(dm8, p.m + x));
        const auto sel = hn::RebindMask(df, hn::Ne(m32, hn::Zero(dm32)));
        a = hn::IfThenElseZero(sel, a);
        if (kTwo) b = hn::IfThenElseZero(sel, b);
        if constexpr ((kFlags & kReduceCount) != 0) count += hn::CountTrue(df, sel);
      } else if constexpr ((kFlags & kReduceCount) != 0) {
        count += lanes;
      }
      FoldDoubles<kFlags>(hn::PromoteTo(dd, hn::LowerHalf(dh, a)),
                          hn::PromoteTo(dd, hn::LowerHalf(dh, b)), sumL, sumAbsL,
                          sumSqL, maxAbsL, refSumAbsL, refSumSqL, refMaxAbsL);
      FoldDoubles<kFlags>(hn::PromoteTo(dd, hn::UpperHalf(dh, a)),
                          hn::PromoteTo(dd, hn::UpperHalf(dh, b)), sumU, sumAbsU,
                          sumSqU, maxAbsU, refSumAbsU, refSumSqU, refMaxAbsU);
    }
    scalar::reducePixels<kFlags>(p.a, p.b, p.m, im.channel,
                                 static_cast<ptrdiff_t>(vecEnd),
                                 im.shape.width, t);
  }

  // The upper set's lanes added into the lower set's, and those into the
  // totals.
  const auto addMax = [&](VD lower, VD upper, double& total) {
    const double m = MaxLanesF64(dd, hn::Max(lower, upper));
    total = m > total ? m : total;
  };
  if constexpr ((kFlags & kReduceSum) != 0) {
    t.sum += SumLanesF64(dd, hn::Add(sumL, sumU));
  }
  if constexpr ((kFlags & kReduceSumAbs) != 0) {
    t.sumAbs += SumLanesF64(dd, hn::Add(sumAbsL, sumAbsU));
  }
  if constexpr ((kFlags & kReduceSumSq) != 0) {
    t.sumSq += SumLanesF64(dd, hn::Add(sumSqL, sumSqU));
  }
  if constexpr ((kFlags & kReduceMaxAbs) != 0) addMax(maxAbsL, maxAbsU, t.maxAbs);
  if constexpr ((kFlags & kReduceRef) != 0) {
    if constexpr ((kFlags & kReduceSumAbs) != 0) {
      t.refSumAbs += SumLanesF64(dd, hn::Add(refSumAbsL, refSumAbsU));
    }
    if constexpr ((kFlags & kReduceSumSq) != 0) {
      t.refSumSq += SumLanesF64(dd, hn::Add(refSumSqL, refSumSqU));
    }
    if constexpr ((kFlags & kReduceMaxAbs) != 0) {
      addMax(refMaxAbsL, refMaxAbsU, t.refMaxAbs);
    }
  }
  t.count += count;
}

}  // namespace reduce_detail

// Adds the reduction of `im` into `t` (zero-initialised by the caller).
template <unsigned kFlags, typename T>
HWY_INLINE void Reduce(const ReduceImages<T>& im, ReduceTotals<T>& t) {
  if constexpr (std::is_floating_point<T>::value) {
    reduce_detail::Reduce32f<kFlags>(im, t);
  } else {
    reduce_detail::Reduce8<kFlags, T>(im, t);
  }
}

#endif  // HWY_TARGET == HWY_SCALAR

// Runs the reduction whose flags equal `flags`, picked from the compile-time
// list kChoices, so that one exported per-target function serves a family's
// variants. Returns false (and adds nothing) for flags not in the list.
template <unsigned... kChoices, typename T>
HWY_INLINE bool ReduceOneOf(unsigned flags, const ReduceImages<T>& im,
                            ReduceTotals<T>& t) {
  return ((flags == kChoices ? (Reduce<kChoices>(im, t), true) : false) || ...);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#endif  // DERIVI6_SIMD_REDUCE_INL_H_
