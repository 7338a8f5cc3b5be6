// SPDX-License-Identifier: BSD-3-Clause
// Minimum and maximum with first locations. Each row is cut into chunks;
// a chunk's extremes over its selected pixels come from vector Min and Max
// (unselected lanes take a key that cannot win), and only a chunk that
// improves an extreme is remembered. At the end the remembered chunk of each
// extreme is scanned for its first selected pixel holding that key, so the
// data is streamed once and locations cost one chunk each.
#include "minmax/minmax_kernels.h"

#include <cstddef>
#include <cstdint>

#include "derivi6.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "minmax/minmax_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/order_key-inl.h"
#include "simd/simd-inl.h"

#include "core/image.h"
#include "minmax/minmax_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

namespace {

// Pixels summarized between two looks at the running extremes: long enough
// that the horizontal reductions vanish in the streaming, short enough that
// finding a location inside a chunk costs little.
constexpr ptrdiff_t kChunk = 8192;

// Keys of Lanes(dk) pixels starting at pixel x.
template <bool kC3, class DK, typename T>
HWY_INLINE hn::Vec<DK> LoadKeys(DK dk, const T* s, size_t x, int channel) {
  if constexpr (sizeof(T) == 1) {
    if constexpr (kC3) {
      hn::Vec<DK> c0, c1, c2;
      hn::LoadInterleaved3(dk, s + 3 * x, c0, c1, c2);
      return channel == 0 ? c0 : (channel == 1 ? c1 : c2);
    } else {
      return hn::LoadU(dk, s + x);
    }
  } else {
    const hn::Rebind<float, DK> df;
    hn::Vec<decltype(df)> v;
    if constexpr (kC3) {
      hn::Vec<decltype(df)> c0, c1, c2;
      hn::LoadInterleaved3(df, s + 3 * x, c0, c1, c2);
      v = channel == 0 ? c0 : (channel == 1 ? c1 : c2);
    } else {
      v = hn::LoadU(df, s + x);
    }
    return FloatOrderKey(hn::BitCast(dk, v));
  }
}

// Lanes whose mask byte is nonzero, for Lanes(dk) pixels starting at x.
template <class DK>
HWY_INLINE hn::Mask<DK> LoadSelection(DK dk, const uint8_t* m, size_t x) {
  const hn::Rebind<uint8_t, DK> d8;
  if constexpr (sizeof(hn::TFromD<DK>) == 1) {
    return hn::RebindMask(dk, hn::Ne(hn::LoadU(d8, m + x), hn::Zero(d8)));
  } else {
    const hn::Rebind<uint32_t, DK> d32;
    const auto wide = hn::PromoteTo(d32, hn::LoadU(d8, m + x));
    return hn::RebindMask(dk, hn::Ne(wide, hn::Zero(d32)));
  }
}

// The first selected pixel in x0..x1-1 of a row whose key is `key`, or -1:
// vectors of pixels compared at once, the tail through the scalar twin.
template <bool kC3, bool kMasked, typename T, typename K>
ptrdiff_t FindKey(const T* s, const uint8_t* m, int channel, ptrdiff_t x0, ptrdiff_t x1,
                  K key) {
  const hn::ScalableTag<K> dk;
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(dk));
  const auto wanted = hn::Set(dk, key);
  ptrdiff_t x = x0;
  for (; x + lanes <= x1; x += lanes) {
    auto hit = hn::Eq(LoadKeys<kC3>(dk, s, static_cast<size_t>(x), channel), wanted);
    if constexpr (kMasked) hit = hn::And(hit, LoadSelection(dk, m, static_cast<size_t>(x)));
    const intptr_t first = hn::FindFirstTrue(dk, hit);
    if (first >= 0) return x + first;
  }
  return scalar::findKey(s, m, channel, x, x1, key);
}

struct Chunk {
  ptrdiff_t y = -1;
  ptrdiff_t x0 = 0;
  ptrdiff_t x1 = 0;
};

template <typename T, bool kC3, bool kMasked>
Extremes<typename MinMaxTraits<T>::Key> Search(const MinMaxImage<T>& im) {
  using Tr = MinMaxTraits<T>;
  using K = typename Tr::Key;
  const hn::ScalableTag<K> dk;
  const size_t lanes = hn::Lanes(dk);
  const int channel = kC3 ? im.channel : -1;
  const auto unselMin = hn::Set(dk, Tr::kUnselectedForMin);
  const auto unselMax = hn::Set(dk, Tr::kUnselectedForMax);

  Extremes<K> e{Tr::kMinStart, Tr::kMaxStart, {}, {}};
  Chunk minChunk, maxChunk;
  for (ptrdiff_t y = 0; y < im.shape.height; ++y) {
    const T* s = row(im.src, im.srcStep, y);
    const uint8_t* m = kMasked ? row(im.mask, im.maskStep, y) : nullptr;
    for (ptrdiff_t x0 = 0; x0 < im.shape.width;) {
      const ptrdiff_t x1 = im.shape.width - x0 > kChunk ? x0 + kChunk : im.shape.width;
      const ptrdiff_t vecEnd = x0 + (x1 - x0) / static_cast<ptrdiff_t>(lanes) *
                                        static_cast<ptrdiff_t>(lanes);
      scalar::Summary<K> sum{Tr::kUnselectedForMin, Tr::kUnselectedForMax, false};
      if (vecEnd > x0) {
        auto vmin = unselMin, vmax = unselMax;
        auto seen = hn::Zero(dk);
        size_t x = static_cast<size_t>(x0);
        if constexpr (!kMasked) {
          // Four vectors a step into two pairs of accumulators, so the
          // minimum and maximum chains do not wait on each other's latency.
          auto vmin1 = unselMin, vmax1 = unselMax;
          for (; x + 4 * lanes <= static_cast<size_t>(vecEnd); x += 4 * lanes) {
            const auto k0 = LoadKeys<kC3>(dk, s, x, channel);
            const auto k1 = LoadKeys<kC3>(dk, s, x + lanes, channel);
            const auto k2 = LoadKeys<kC3>(dk, s, x + 2 * lanes, channel);
            const auto k3 = LoadKeys<kC3>(dk, s, x + 3 * lanes, channel);
            vmin = hn::Min(vmin, hn::Min(k0, k1));
            vmax = hn::Max(vmax, hn::Max(k0, k1));
            vmin1 = hn::Min(vmin1, hn::Min(k2, k3));
            vmax1 = hn::Max(vmax1, hn::Max(k2, k3));
          }
          vmin = hn::Min(vmin, vmin1);
          vmax = hn::Max(vmax, vmax1);
        }
        for (; x < static_cast<size_t>(vecEnd); x += lanes) {
          const auto k = LoadKeys<kC3>(dk, s, x, channel);
          if constexpr (kMasked) {
            const auto sel = LoadSelection(dk, m, x);
            vmin = hn::Min(vmin, hn::IfThenElse(sel, k, unselMin));
            vmax = hn::Max(vmax, hn::IfThenElse(sel, k, unselMax));
            seen = hn::Or(seen, hn::VecFromMask(dk, sel));
          } else {
            vmin = hn::Min(vmin, k);
            vmax = hn::Max(vmax, k);
          }
        }
        sum.min = MinOfLanesScalar(dk, vmin);
        sum.max = MaxOfLanesScalar(dk, vmax);
        sum.anySelected = !kMasked || !hn::AllFalse(dk, hn::Ne(seen, hn::Zero(dk)));
      }
      scalar::summarize(s, m, channel, vecEnd, x1, sum);
      if (sum.anySelected) {
        if (minChunk.y < 0 ? sum.min <= e.min : sum.min < e.min) {
          e.min = sum.min;
          minChunk = {y, x0, x1};
        }
        if (maxChunk.y < 0 ? sum.max >= e.max : sum.max > e.max) {
          e.max = sum.max;
          maxChunk = {y, x0, x1};
        }
      }
      x0 = x1;
    }
  }
  const auto locate = [&](const Chunk& c, K key) {
    PixelAt at;
    if (c.y < 0) return at;
    const T* s = row(im.src, im.srcStep, c.y);
    const uint8_t* m = kMasked ? row(im.mask, im.maskStep, c.y) : nullptr;
    at.y = c.y;
    at.x = FindKey<kC3, kMasked>(s, m, channel, c.x0, c.x1, key);
    return at;
  };
  e.minAt = locate(minChunk, e.min);
  e.maxAt = locate(maxChunk, e.max);
  return e;
}

template <typename T>
Extremes<typename MinMaxTraits<T>::Key> SearchAny(const MinMaxImage<T>& im) {
  const bool c3 = im.channel >= 0, masked = im.mask != nullptr;
  if (c3) return masked ? Search<T, true, true>(im) : Search<T, true, false>(im);
  return masked ? Search<T, false, true>(im) : Search<T, false, false>(im);
}

}  // namespace

Extremes<uint8_t> MinMax8u(const MinMaxImage<uint8_t>& im) { return SearchAny(im); }
Extremes<int8_t> MinMax8s(const MinMaxImage<int8_t>& im) { return SearchAny(im); }
Extremes<int32_t> MinMax32f(const MinMaxImage<float>& im) { return SearchAny(im); }

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(MinMax8u);
HWY_EXPORT(MinMax8s);
HWY_EXPORT(MinMax32f);

namespace kernels {

Extremes<uint8_t> minMaxIndex(const MinMaxImage<uint8_t>& im) {
  return HWY_DYNAMIC_DISPATCH(MinMax8u)(im);
}
Extremes<int8_t> minMaxIndex(const MinMaxImage<int8_t>& im) {
  return HWY_DYNAMIC_DISPATCH(MinMax8s)(im);
}
Extremes<int32_t> minMaxIndex(const MinMaxImage<float>& im) {
  return HWY_DYNAMIC_DISPATCH(MinMax32f)(im);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
