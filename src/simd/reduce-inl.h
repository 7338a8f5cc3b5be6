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

// Vector accumulators of 8-bit data between two flushes.
template <unsigned kFlags, typename T>
class Accumulator8 {
 public:
  using D8 = hn::ScalableTag<uint8_t>;
  using D16 = hn::Repartition<int16_t, D8>;
  using D32 = hn::Repartition<int32_t, D8>;
  using D64 = hn::Repartition<uint64_t, D8>;
  using V8 = hn::Vec<D8>;

  static constexpr bool kSigned = std::is_signed<T>::value;
  // The signed sum of 8s data needs the count to remove the bias.
  static constexpr bool kCount =
      (kFlags & kReduceCount) != 0 || (kSigned && (kFlags & kReduceSum) != 0);
  static constexpr bool kRef = (kFlags & kReduceRef) != 0;

  Accumulator8() { clear(); }

  // Folds one vector of pixels; `sel` is 0xFF for selected pixels, 0x00
  // elsewhere (all 0xFF without a mask).
  HWY_INLINE void fold(V8 a, V8 b, V8 sel) {
    const V8 bias = hn::Set(d8_, uint8_t{0x80});
    if constexpr ((kFlags & kReduceSum) != 0) {
      const V8 v = kSigned ? hn::Xor(a, bias) : a;
      sum_ = hn::Add(sum_, hn::SumsOf8(selected(v, sel)));
    }
    if constexpr ((kFlags & (kReduceSumAbs | kReduceSumSq | kReduceMaxAbs)) != 0) {
      V8 mag;
      if constexpr ((kFlags & kReduceDiff) != 0) {
        mag = kSigned ? AbsDiffUnsigned(hn::Xor(a, bias), hn::Xor(b, bias))
                      : AbsDiffUnsigned(a, b);
      } else {
        mag = magnitude(a);
      }
      foldMagnitude(selected(mag, sel), sumAbs_, sumSq_, maxAbs_);
      if constexpr (kRef) {
        foldMagnitude(selected(magnitude(b), sel), refSumAbs_, refSumSq_,
                      refMaxAbs_);
      }
    }
    if constexpr (kCount) {
      count_ = hn::Add(count_, hn::SumsOf8(hn::And(sel, hn::Set(d8_, 1))));
    }
  }

  // Adds the lanes into the totals and starts again from zero.
  HWY_INLINE void flush(IntTotals& t) {
    uint64_t count = 0;
    if constexpr (kCount) count = SumLanesU64(d64_, count_);
    if constexpr ((kFlags & kReduceSum) != 0) {
      const uint64_t sum = SumLanesU64(d64_, sum_);
      if (kSigned) {
        // count <= kReduceSpan, so both terms fit int64.
        t.sum.addSigned(static_cast<int64_t>(sum) -
                        128 * static_cast<int64_t>(count));
      } else {
        t.sum.add(sum);
      }
    }
    flushMagnitude(sumAbs_, sumSq_, maxAbs_, t.sumAbs, t.sumSq, t.maxAbs);
    if constexpr (kRef) {
      flushMagnitude(refSumAbs_, refSumSq_, refMaxAbs_, t.refSumAbs,
                     t.refSumSq, t.refMaxAbs);
    }
    if constexpr ((kFlags & kReduceCount) != 0) t.count += count;
    clear();
  }

 private:
  using V16 = hn::Vec<D16>;
  using V32 = hn::Vec<D32>;
  using V64 = hn::Vec<D64>;

  HWY_INLINE V8 selected(V8 v, V8 sel) const {
    return (kFlags & kReduceMasked) != 0 ? hn::And(v, sel) : v;
  }

  // |v| in unsigned bytes: 8u as it is, 8s with |-128| = 128.
  HWY_INLINE V8 magnitude(V8 v) const {
    if constexpr (kSigned) {
      const hn::Repartition<int8_t, D8> di;
      return hn::BitCast(d8_, hn::Abs(hn::BitCast(di, v)));
    } else {
      return v;
    }
  }

  HWY_INLINE void foldMagnitude(V8 mag, V64& sumAbs, V32& sumSq,
                                V8& maxAbs) const {
    if constexpr ((kFlags & kReduceSumAbs) != 0) {
      sumAbs = hn::Add(sumAbs, hn::SumsOf8(mag));
    }
    if constexpr ((kFlags & kReduceSumSq) != 0) {
      // Even and odd bytes as 16-bit lanes 0..255; pairs of squares add into
      // 32-bit lanes (at most 4 x 255^2 per lane per vector).
      const V16 wide = hn::BitCast(d16_, mag);
      const V16 even = hn::And(wide, hn::Set(d16_, int16_t{0xFF}));
      const V16 odd = hn::BitCast(
          d16_, hn::ShiftRight<8>(hn::BitCast(hn::RebindToUnsigned<D16>(), wide)));
      V32 unused = hn::Zero(d32_);
      sumSq = hn::ReorderWidenMulAccumulate(d32_, even, even, sumSq, unused);
      sumSq = hn::ReorderWidenMulAccumulate(d32_, odd, odd, sumSq, unused);
      sumSq = hn::Add(sumSq, unused);
    }
    if constexpr ((kFlags & kReduceMaxAbs) != 0) maxAbs = hn::Max(maxAbs, mag);
  }

  HWY_INLINE void flushMagnitude(V64 sumAbs, V32 sumSq, V8 maxAbs,
                                 Wide& tSumAbs, Wide& tSumSq,
                                 uint32_t& tMaxAbs) const {
    if constexpr ((kFlags & kReduceSumAbs) != 0) {
      tSumAbs.add(SumLanesU64(d64_, sumAbs));
    }
    if constexpr ((kFlags & kReduceSumSq) != 0) {
      tSumSq.add(SumLanesU32(d32_, sumSq));
    }
    if constexpr ((kFlags & kReduceMaxAbs) != 0) {
      const uint32_t m = MaxLanesU8(d8_, maxAbs);
      tMaxAbs = m > tMaxAbs ? m : tMaxAbs;
    }
  }

  HWY_INLINE void clear() {
    sum_ = sumAbs_ = refSumAbs_ = count_ = hn::Zero(d64_);
    sumSq_ = refSumSq_ = hn::Zero(d32_);
    maxAbs_ = refMaxAbs_ = hn::Zero(d8_);
  }

  D8 d8_;
  D16 d16_;
  D32 d32_;
  D64 d64_;
  V64 sum_, sumAbs_, refSumAbs_, count_;
  V32 sumSq_, refSumSq_;
  V8 maxAbs_, refMaxAbs_;
};

template <unsigned kFlags, typename T>
HWY_INLINE void Reduce8(const ReduceImages<T>& im, IntTotals& t) {
  using Acc = Accumulator8<kFlags, T>;
  const typename Acc::D8 d;
  const size_t lanes = hn::Lanes(d);
  const size_t width = static_cast<size_t>(im.shape.width);
  const size_t vecEnd = width - width % lanes;
  const size_t span = static_cast<size_t>(kReduceSpan);
  Acc acc;
  size_t pending = 0;        // pixels in `acc` since the last flush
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
        acc.flush(t);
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
        acc.fold(va, vb, sel);
      }
    }
    scalar::reducePixels<kFlags>(p.a, p.b, p.m, im.channel,
                                 static_cast<ptrdiff_t>(vecEnd),
                                 im.shape.width, tail);
  }
  acc.flush(t);
  scalar::flushSpan<kFlags>(tail, t);
}

// Double lanes of 32f data: one set folds the lower halves of the float
// vectors, another the upper halves, so the two chains of additions run
// side by side.
template <unsigned kFlags, class DD>
struct DoubleLanes {
  using VD = hn::Vec<DD>;

  explicit DoubleLanes(DD dd)
      : sum(hn::Zero(dd)), sumAbs(sum), sumSq(sum), maxAbs(sum),
        refSumAbs(sum), refSumSq(sum), refMaxAbs(sum) {}

  HWY_INLINE void fold(VD a, VD b) {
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

  // Adds the other set's lanes into this one and this one into the totals.
  HWY_INLINE void flush(DD dd, const DoubleLanes& other, FloatTotals& t) const {
    const auto addMax = [&](VD mine, VD theirs, double& total) {
      const double m = MaxLanesF64(dd, hn::Max(mine, theirs));
      total = m > total ? m : total;
    };
    if constexpr ((kFlags & kReduceSum) != 0) {
      t.sum += SumLanesF64(dd, hn::Add(sum, other.sum));
    }
    if constexpr ((kFlags & kReduceSumAbs) != 0) {
      t.sumAbs += SumLanesF64(dd, hn::Add(sumAbs, other.sumAbs));
    }
    if constexpr ((kFlags & kReduceSumSq) != 0) {
      t.sumSq += SumLanesF64(dd, hn::Add(sumSq, other.sumSq));
    }
    if constexpr ((kFlags & kReduceMaxAbs) != 0) addMax(maxAbs, other.maxAbs, t.maxAbs);
    if constexpr ((kFlags & kReduceRef) != 0) {
      if constexpr ((kFlags & kReduceSumAbs) != 0) {
        t.refSumAbs += SumLanesF64(dd, hn::Add(refSumAbs, other.refSumAbs));
      }
      if constexpr ((kFlags & kReduceSumSq) != 0) {
        t.refSumSq += SumLanesF64(dd, hn::Add(refSumSq, other.refSumSq));
      }
      if constexpr ((kFlags & kReduceMaxAbs) != 0) {
        addMax(refMaxAbs, other.refMaxAbs, t.refMaxAbs);
      }
    }
  }

  VD sum, sumAbs, sumSq, maxAbs, refSumAbs, refSumSq, refMaxAbs;
};

template <unsigned kFlags>
HWY_INLINE void Reduce32f(const ReduceImages<float>& im, FloatTotals& t) {
  const hn::ScalableTag<float> df;
  const hn::Half<decltype(df)> dh;
  const hn::Repartition<double, decltype(df)> dd;
  const hn::Rebind<uint8_t, decltype(df)> dm8;
  const hn::Rebind<uint32_t, decltype(df)> dm32;
  const size_t lanes = hn::Lanes(df);
  const size_t width = static_cast<size_t>(im.shape.width);
  const size_t vecEnd = width - width % lanes;
  constexpr bool kTwo = (kFlags & (kReduceDiff | kReduceRef)) != 0;

  DoubleLanes<kFlags, decltype(dd)> lower(dd), upper(dd);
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
      lower.fold(hn::PromoteTo(dd, hn::LowerHalf(dh, a)),
                 hn::PromoteTo(dd, hn::LowerHalf(dh, b)));
      upper.fold(hn::PromoteTo(dd, hn::UpperHalf(dh, a)),
                 hn::PromoteTo(dd, hn::UpperHalf(dh, b)));
    }
    scalar::reducePixels<kFlags>(p.a, p.b, p.m, im.channel,
                                 static_cast<ptrdiff_t>(vecEnd),
                                 im.shape.width, t);
  }
  lower.flush(dd, upper, t);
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
