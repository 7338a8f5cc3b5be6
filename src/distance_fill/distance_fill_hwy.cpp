// SPDX-License-Identifier: BSD-3-Clause
// Distance-transform and flood-fill kernels.
//
// Chamfer distance transforms, compiled per SIMD target: the destination
// rows double as the fixed-point work area. The forward pass seeds each row
// from the source and relaxes it against the rows above, the backward pass
// relaxes it against the rows below and turns every row into floats as soon
// as no later row needs it. With non-negative costs each row is one walk
// of vectors that seeds, relaxes against the neighbouring rows and runs the
// in-row steps as a min-plus scan; other costs relax whole rows with vectors
// and run the in-row steps pixel by pixel.
//
// Flood fills, compiled once, except the byte searches along a row that the
// plain 8u fills make with vectors: see the comment above the fill code
// below.
#include "distance_fill/distance_fill_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "distance_fill/distance_fill_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/simd-inl.h"

#include "core/assert.h"
#include "core/check.h"
#include "core/image.h"
#include "distance_fill/distance_fill_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Row of 0 (source pixel 0) or the far value (any other pixel).
void SeedDistanceRow(const uint8_t* src, int32_t* out, size_t width) {
  const hn::ScalableTag<int32_t> d32;
  const hn::Rebind<uint8_t, decltype(d32)> d8;
  const auto far = hn::Set(d32, scalar::kDistFar);
  ForEachVector(
      d32, width,
      [&](size_t x) {
        const auto pixels = hn::PromoteTo(d32, hn::LoadU(d8, src + x));
        hn::StoreU(hn::IfThenZeroElse(hn::Eq(pixels, hn::Zero(d32)), far), d32,
                   out + x);
      },
      [&](size_t x) { out[x] = scalar::distanceSeed(src[x]); });
}

// Vector form of scalar::relaxFromRows over the columns whose whole
// neighbourhood lies inside the row; the edge columns go through the scalar
// twin.
template <bool kFive>
void RelaxFromRows(int32_t* cur, const int32_t* near1, const int32_t* near2,
                   ptrdiff_t width, const scalar::ChamferCosts& c) {
  constexpr ptrdiff_t kEdge = kFive ? 2 : 1;
  if (width <= 2 * kEdge) {
    scalar::relaxFromRows<kFive>(cur, near1, near2, 0, width, width, c);
    return;
  }
  scalar::relaxFromRows<kFive>(cur, near1, near2, 0, kEdge, width, c);
  const hn::ScalableTag<int32_t> d;
  const auto a = hn::Set(d, c.a);
  const auto b = hn::Set(d, c.b);
  const auto k = hn::Set(d, c.k);
  const auto floor = hn::Set(d, scalar::kDistFloor);
  // min(u + c, v + c) = min(u, v) + c: no sum overflows (see the scalar
  // twin), so the cost can be added after the minimum.
  ForEachVector(
      d, static_cast<size_t>(width - 2 * kEdge),
      [&](size_t i) {
        const ptrdiff_t x = kEdge + static_cast<ptrdiff_t>(i);
        auto m = hn::Add(hn::LoadU(d, near1 + x), a);
        m = hn::Min(m, hn::Add(hn::Min(hn::LoadU(d, near1 + x - 1),
                                       hn::LoadU(d, near1 + x + 1)),
                               b));
        if (kFive) {
          m = hn::Min(m, hn::Add(hn::Min(hn::LoadU(d, near1 + x - 2),
                                         hn::LoadU(d, near1 + x + 2)),
                                 k));
          if (near2 != nullptr) {
            m = hn::Min(m, hn::Add(hn::Min(hn::LoadU(d, near2 + x - 1),
                                           hn::LoadU(d, near2 + x + 1)),
                                   k));
          }
        }
        hn::StoreU(hn::Min(hn::LoadU(d, cur + x), hn::Max(m, floor)), d,
                   cur + x);
      },
      [&](size_t i) {
        const ptrdiff_t x = kEdge + static_cast<ptrdiff_t>(i);
        scalar::relaxFromRows<kFive>(cur, near1, near2, x, x + 1, width, c);
      });
  scalar::relaxFromRows<kFive>(cur, near1, near2, width - kEdge, width, width,
                               c);
}

void DistanceRowToFloat(int32_t* row, size_t width) {
  const hn::ScalableTag<int32_t> d32;
  const hn::ScalableTag<float> df;
  const auto unit = hn::Set(df, scalar::kDistUnit);
  float* out = reinterpret_cast<float*>(row);
  ForEachVector(
      d32, width,
      [&](size_t x) {
        hn::StoreU(hn::Mul(hn::ConvertTo(df, hn::LoadU(d32, row + x)), unit), df,
                   out + x);
      },
      [&](size_t x) { scalar::distanceToFloat(row + x); });
}

// The in-row steps of a whole row as a min-plus scan, fused with seeding
// (forward pass) and with relaxing against the neighbouring rows.
//
// With no negative cost every distance is at least 0, the floors of the
// scalar steps never bind, and relaxing left to right gives
// cur[x] = min over j <= x of v[j] + (x - j) a, where v is the row after
// seeding and relaxing against the rows above (right to left likewise).
// Within a vector of L lanes, subtracting i a from lane i (the lane's
// distance from the vector's start, counted in the scan's direction) turns
// this into a prefix minimum, log2(L) steps of the minimum with the vector
// shifted by s lanes;
// adding i a back gives the in-vector result. The part before the vector
// enters through C = (last final distance) + a: lane i takes
// min(prefix, C) + i a, and the next vector's C is the minimum of this
// vector's last prefix lane and C, plus L a, so the chain from vector to
// vector is one minimum and one addition while the shifts run ahead.
//
// Every value stays within 32 bits when (L + 1) a <= 2^30: distances lie in
// 0..kDistFar < 2^30, prefix lanes in -(L - 1) a..kDistFar, C in
// 0..kDistFar + a and L a below 2^30. Rows where a is larger, or any cost is
// negative, take the scalar steps (ScanFitsCosts says which), and so do
// vectors of more than 64 lanes, past the prefix minimum's fixed steps.
bool ScanFitsCosts(const scalar::ChamferCosts& c, bool five) {
  const hn::ScalableTag<int32_t> d;
  const int64_t lanes = static_cast<int64_t>(hn::Lanes(d));
  return lanes <= 64 && c.a >= 0 && c.b >= 0 && (!five || c.k >= 0) &&
         (lanes + 1) * int64_t{c.a} <= (int64_t{1} << 30);
}

// Indices for the steps of a prefix minimum in the scan's direction (from
// lower lanes forward, from higher lanes backward): lane i takes lane i - s
// (i + s), or the first lane when that lies outside, which is also part of
// its prefix.
template <bool kForward, class D>
HWY_INLINE auto PrefixMinShift(D d, int32_t s) -> decltype(hn::IndicesFromVec(d, hn::Zero(d))) {
  const auto iota = hn::Iota(d, 0);
  const auto from = kForward
                        ? hn::Max(hn::Sub(iota, hn::Set(d, s)), hn::Zero(d))
                        : hn::Min(hn::Add(iota, hn::Set(d, s)),
                                  hn::Set(d, static_cast<int32_t>(hn::Lanes(d) - 1)));
  return hn::IndicesFromVec(d, from);
}

// The fused row walk shared by both passes. `relax(x)` returns the vector
// of lanes x..x+L-1 after seeding and relaxing against the neighbouring rows
// (whole neighbourhood inside the row); `edge(x)` does the same for one
// column in scalar code and then its in-row step against the column just
// finished. The walk runs from the row's start in the scan's direction:
// kEdge edge columns, whole vectors while their neighbourhood stays inside,
// then edge columns to the end. When the vectors do not come out even, the
// last one is moved back to end where the vectors must end: it takes up
// again from a pixel already final, so the pixels it repeats come out as
// they were (relaxing a final value, or seeding again, changes nothing).
template <bool kForward, ptrdiff_t kEdge, class Relax, class Edge>
HWY_INLINE void ScanRow(int32_t* cur, ptrdiff_t width, int32_t a,
                        const Relax& relax, const Edge& edge) {
  const hn::ScalableTag<int32_t> d;
  using Vec = hn::Vec<decltype(d)>;
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(d));
  const ptrdiff_t head = std::min(kEdge, width);
  const ptrdiff_t vectorsEnd = width - kEdge;
  // Column of the k-th pixel in the scan's direction.
  const auto at = [&](ptrdiff_t k) { return kForward ? k : width - 1 - k; };
  for (ptrdiff_t k = 0; k < head; ++k) edge(at(k));
  ptrdiff_t k = head;
  if (vectorsEnd - head >= lanes) {
    const Vec iota = hn::Iota(d, 0);
    // i a for the lane i steps from the vector's first pixel.
    const Vec steps = kForward ? iota : hn::Sub(hn::Set(d, static_cast<int32_t>(lanes - 1)), iota);
    const Vec offsets = hn::Mul(steps, hn::Set(d, a));
    const Vec vectorCost = hn::Set(d, static_cast<int32_t>(lanes * a));
    const auto lastIdx = hn::IndicesFromVec(
        d, hn::Set(d, static_cast<int32_t>(kForward ? lanes - 1 : 0)));
    const auto s1 = PrefixMinShift<kForward>(d, 1);
    const auto s2 = PrefixMinShift<kForward>(d, 2);
    const auto s4 = PrefixMinShift<kForward>(d, 4);
    const auto s8 = PrefixMinShift<kForward>(d, 8);
    const auto s16 = PrefixMinShift<kForward>(d, 16);
    const auto s32 = PrefixMinShift<kForward>(d, 32);
    Vec carry = hn::Set(d, cur[at(k - 1)] + a);
    for (;;) {
      if (k + lanes > vectorsEnd) {
        k = vectorsEnd - lanes;
        carry = hn::Set(d, cur[at(k - 1)] + a);
      }
      const ptrdiff_t x = kForward ? k : width - k - lanes;
      Vec e = hn::Sub(relax(x), offsets);
      if (lanes > 1) e = hn::Min(e, hn::TableLookupLanes(e, s1));
      if (lanes > 2) e = hn::Min(e, hn::TableLookupLanes(e, s2));
      if (lanes > 4) e = hn::Min(e, hn::TableLookupLanes(e, s4));
      if (lanes > 8) e = hn::Min(e, hn::TableLookupLanes(e, s8));
      if (lanes > 16) e = hn::Min(e, hn::TableLookupLanes(e, s16));
      if (lanes > 32) e = hn::Min(e, hn::TableLookupLanes(e, s32));
      hn::StoreU(hn::Add(hn::Min(e, carry), offsets), d, cur + x);
      k += lanes;
      if (k >= vectorsEnd) break;
      carry = hn::Add(hn::Min(hn::TableLookupLanes(e, lastIdx), carry), vectorCost);
    }
  }
  for (; k < width; ++k) edge(at(k));
}

// Lanes x..x+L-1 of the minimum over the neighbours in the rows next to the
// current one (see scalar::relaxFromRows), all inside the row. No sum
// overflows (see the scalar twin), so min(u + c, v + c) = min(u, v) + c adds
// the cost after the minimum of each symmetric pair.
template <bool kFive, class V>
HWY_INLINE V NearRowsVector(const int32_t* near1, const int32_t* near2,
                            ptrdiff_t x, V a, V b, V k) {
  const hn::DFromV<V> d;
  auto m = hn::Min(hn::Add(hn::LoadU(d, near1 + x), a),
                   hn::Add(hn::Min(hn::LoadU(d, near1 + x - 1), hn::LoadU(d, near1 + x + 1)), b));
  if (kFive) {
    m = hn::Min(m, hn::Add(hn::Min(hn::LoadU(d, near1 + x - 2), hn::LoadU(d, near1 + x + 2)), k));
    if (near2 != nullptr) {
      m = hn::Min(m, hn::Add(hn::Min(hn::LoadU(d, near2 + x - 1), hn::LoadU(d, near2 + x + 1)), k));
    }
  }
  return m;
}

template <bool kFive>
void ForwardRowScan(const uint8_t* src, int32_t* cur, const int32_t* near1,
                    const int32_t* near2, ptrdiff_t width,
                    const scalar::ChamferCosts& c) {
  const hn::ScalableTag<int32_t> d;
  const hn::Rebind<uint8_t, decltype(d)> d8;
  const auto far = hn::Set(d, scalar::kDistFar);
  const auto a = hn::Set(d, c.a);
  const auto b = hn::Set(d, c.b);
  const auto k = hn::Set(d, c.k);
  const auto seed = [&](ptrdiff_t x) {
    const auto pixels = hn::PromoteTo(d, hn::LoadU(d8, src + x));
    return hn::IfThenZeroElse(hn::Eq(pixels, hn::Zero(d)), far);
  };
  const auto edge = [&](ptrdiff_t x) {
    cur[x] = scalar::distanceSeed(src[x]);
    if (near1 != nullptr) scalar::relaxFromRows<kFive>(cur, near1, near2, x, x + 1, width, c);
    if (x >= 1) scalar::relaxForwardInRow(cur, x, x + 1, c.a);
  };
  constexpr ptrdiff_t kEdge = kFive ? 2 : 1;
  if (near1 == nullptr) {
    ScanRow<true, kEdge>(cur, width, c.a, seed, edge);
    return;
  }
  ScanRow<true, kEdge>(
      cur, width, c.a,
      [&](ptrdiff_t x) {
        const auto m = NearRowsVector<kFive>(near1, near2, x, a, b, k);
        // The seed's minimum with m: 0 at a zero pixel, else at most kDistFar.
        const auto pixels = hn::PromoteTo(d, hn::LoadU(d8, src + x));
        return hn::IfThenZeroElse(hn::Eq(pixels, hn::Zero(d)), hn::Min(m, far));
      },
      edge);
}

template <bool kFive>
void BackwardRowScan(int32_t* cur, const int32_t* near1, const int32_t* near2,
                     ptrdiff_t width, const scalar::ChamferCosts& c) {
  const hn::ScalableTag<int32_t> d;
  const auto a = hn::Set(d, c.a);
  const auto b = hn::Set(d, c.b);
  const auto k = hn::Set(d, c.k);
  const auto edge = [&](ptrdiff_t x) {
    if (near1 != nullptr) scalar::relaxFromRows<kFive>(cur, near1, near2, x, x + 1, width, c);
    if (x + 1 < width) scalar::relaxBackwardInRow(cur, x, x + 1, c.a);
  };
  constexpr ptrdiff_t kEdge = kFive ? 2 : 1;
  if (near1 == nullptr) {
    ScanRow<false, kEdge>(cur, width, c.a, [&](ptrdiff_t x) { return hn::LoadU(d, cur + x); }, edge);
    return;
  }
  ScanRow<false, kEdge>(
      cur, width, c.a,
      [&](ptrdiff_t x) {
        return hn::Min(hn::LoadU(d, cur + x), NearRowsVector<kFive>(near1, near2, x, a, b, k));
      },
      edge);
}

template <bool kFive>
void DistanceTransform(const uint8_t* src, ptrdiff_t srcStep, int32_t* dst,
                       ptrdiff_t dstStep, Shape shape,
                       const scalar::ChamferCosts& c) {
  const ptrdiff_t w = shape.width, h = shape.height;
  const size_t n = static_cast<size_t>(w);
  const bool scan = ScanFitsCosts(c, kFive);
  for (ptrdiff_t y = 0; y < h; ++y) {
    int32_t* cur = row(dst, dstStep, y);
    const int32_t* above1 = y >= 1 ? row(dst, dstStep, y - 1) : nullptr;
    const int32_t* above2 = (kFive && y >= 2) ? row(dst, dstStep, y - 2) : nullptr;
    if (scan) {
      ForwardRowScan<kFive>(row(src, srcStep, y), cur, above1, above2, w, c);
      continue;
    }
    SeedDistanceRow(row(src, srcStep, y), cur, n);
    if (above1 != nullptr) RelaxFromRows<kFive>(cur, above1, above2, w, c);
    scalar::relaxForwardInRow(cur, w, c.a);
  }
  // Row y + reach is converted once row y is final: the rows above reach at
  // most `reach` rows down, and the row converted is still in cache.
  constexpr ptrdiff_t reach = kFive ? 2 : 1;
  int32_t* cur = row(dst, dstStep, h - 1);
  for (ptrdiff_t y = h - 1;; --y) {
    const int32_t* below1 = y + 1 < h ? row(dst, dstStep, y + 1) : nullptr;
    const int32_t* below2 = (kFive && y + 2 < h) ? row(dst, dstStep, y + 2) : nullptr;
    if (scan) {
      BackwardRowScan<kFive>(cur, below1, below2, w, c);
    } else {
      if (below1 != nullptr) RelaxFromRows<kFive>(cur, below1, below2, w, c);
      scalar::relaxBackwardInRow(cur, w, c.a);
    }
    if (y + reach < h) DistanceRowToFloat(row(dst, dstStep, y + reach), n);
    if (y == 0) break;
    cur = row(cur, -dstStep, 1);
  }
  for (ptrdiff_t y = std::min(h, reach) - 1; y >= 0; --y) {
    DistanceRowToFloat(row(dst, dstStep, y), n);
  }
  // The backward pass walks the rows upward and must end on the first one.
  if (cur != dst) {
    assertionFailed("idist == (int*)pDst", "src/rxcvdistransform", __LINE__,
                    kFive ? "ruxiDistanceTransform_5x5_8u32f_C1R"
                          : "ruxiDistanceTransform_3x3_8u32f_C1R");
  }
}

void DistanceTransform3x3(const uint8_t* src, ptrdiff_t srcStep, int32_t* dst,
                          ptrdiff_t dstStep, Shape shape,
                          const scalar::ChamferCosts& c) {
  DistanceTransform<false>(src, srcStep, dst, dstStep, shape, c);
}
void DistanceTransform5x5(const uint8_t* src, ptrdiff_t srcStep, int32_t* dst,
                          ptrdiff_t dstStep, Shape shape,
                          const scalar::ChamferCosts& c) {
  DistanceTransform<true>(src, srcStep, dst, dstStep, shape, c);
}

// Byte searches of the 8u flood fill (twins: scalar::nextByteEqual,
// nextByteDiffering, runStartOfByte). A search compares whole vectors; the
// last one is moved back to end at the span's end, repeating lanes already
// known not to hold what is sought. Spans shorter than a vector use 16-byte
// vectors, and below that the scalar twin.
template <bool kEqual, class D>
HWY_INLINE ptrdiff_t NextByteInSpan(D d, const uint8_t* p, ptrdiff_t x,
                                    ptrdiff_t end, uint8_t value) {
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(d));
  const auto v = hn::Set(d, value);
  for (;; x += lanes) {
    if (x + lanes > end) x = end - lanes;
    const auto same = hn::Eq(hn::LoadU(d, p + x), v);
    const intptr_t found = hn::FindFirstTrue(d, kEqual ? same : hn::Not(same));
    if (found >= 0) return x + found;
    if (x + lanes >= end) return end;
  }
}

// Index of the last true lane of a mask, -1 when none is.
template <class D, class M>
HWY_INLINE intptr_t FindLastTrueLane(D d, M mask) {
  uint8_t bits[(hn::MaxLanes(D()) + 7) / 8 + 8] = {};
  const size_t bytes = hn::StoreMaskBits(d, mask, bits);
  for (size_t i = bytes; i-- > 0;) {
    if (bits[i] != 0) return static_cast<intptr_t>(8 * i + 31) - __builtin_clz(bits[i]);
  }
  return -1;
}

template <class D>
HWY_INLINE ptrdiff_t RunStartInSpan(D d, const uint8_t* p, ptrdiff_t begin,
                                    ptrdiff_t x, uint8_t value) {
  const ptrdiff_t lanes = static_cast<ptrdiff_t>(hn::Lanes(d));
  const auto v = hn::Set(d, value);
  for (;; x -= lanes) {
    if (x - lanes < begin) x = begin + lanes;
    const auto differs = hn::Not(hn::Eq(hn::LoadU(d, p + x - lanes), v));
    const intptr_t found = FindLastTrueLane(d, differs);
    if (found >= 0) return x - lanes + found + 1;
    if (x - lanes <= begin) return begin;
  }
}

template <bool kEqual>
ptrdiff_t NextByte(const uint8_t* p, ptrdiff_t x, ptrdiff_t end, uint8_t value) {
  const hn::ScalableTag<uint8_t> d;
  const hn::CappedTag<uint8_t, 16> d16;
  if (end - x >= static_cast<ptrdiff_t>(hn::Lanes(d))) {
    return NextByteInSpan<kEqual>(d, p, x, end, value);
  }
  if (end - x >= static_cast<ptrdiff_t>(hn::Lanes(d16))) {
    return NextByteInSpan<kEqual>(d16, p, x, end, value);
  }
  return kEqual ? scalar::nextByteEqual(p, x, end, value)
                : scalar::nextByteDiffering(p, x, end, value);
}

ptrdiff_t NextByteEqual(const uint8_t* p, ptrdiff_t x, ptrdiff_t end, uint8_t value) {
  return NextByte<true>(p, x, end, value);
}
ptrdiff_t NextByteDiffering(const uint8_t* p, ptrdiff_t x, ptrdiff_t end, uint8_t value) {
  return NextByte<false>(p, x, end, value);
}

ptrdiff_t RunStartOfByte(const uint8_t* p, ptrdiff_t begin, ptrdiff_t x, uint8_t value) {
  const hn::ScalableTag<uint8_t> d;
  const hn::CappedTag<uint8_t, 16> d16;
  if (x - begin >= static_cast<ptrdiff_t>(hn::Lanes(d))) {
    return RunStartInSpan(d, p, begin, x, value);
  }
  if (x - begin >= static_cast<ptrdiff_t>(hn::Lanes(d16))) {
    return RunStartInSpan(d16, p, begin, x, value);
  }
  return scalar::runStartOfByte(p, begin, x, value);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(DistanceTransform3x3);
HWY_EXPORT(DistanceTransform5x5);
HWY_EXPORT(NextByteEqual);
HWY_EXPORT(NextByteDiffering);
HWY_EXPORT(RunStartOfByte);

namespace kernels {

void distanceTransform3x3(const uint8_t* src, int srcStep, float* dst,
                          int dstStep, RuxiSize roi,
                          const scalar::ChamferCosts& costs) {
  HWY_DYNAMIC_DISPATCH(DistanceTransform3x3)(
      src, srcStep, reinterpret_cast<int32_t*>(dst), dstStep, shapeOf(roi),
      costs);
}

void distanceTransform5x5(const uint8_t* src, int srcStep, float* dst,
                          int dstStep, RuxiSize roi,
                          const scalar::ChamferCosts& costs) {
  HWY_DYNAMIC_DISPATCH(DistanceTransform5x5)(
      src, srcStep, reinterpret_cast<int32_t*>(dst), dstStep, shapeOf(roi),
      costs);
}

}  // namespace kernels
}  // namespace derivi6

// Flood fills: scan-line fills over horizontal runs, plain and
// gradient-limited, 4- and 8-connected, for 8u and 32f images.
//
// A run is a horizontal segment of region pixels that has been found but
// whose neighbouring rows have not been scanned yet. Runs wait on a stack in
// the caller's work buffer. Popping a run scans the row above and the row
// below over the columns next to it (one more on each side when
// 8-connected), and every pixel found there grows into a new run to the
// left and right. The plain 8u fills find matching pixels and the ends of
// runs with the vector byte searches above.
//
// The stack cannot outgrow the buffer whatever the image: every run is
// pushed once, so the stack never holds more entries than the region has
// runs, and each entry is small enough for that count to fit.
//  - Plain fill: a run is filled when found and its pixels then no longer
//    match, so runs of one row are separated by at least one pixel that is
//    not in the region: at most ceil(W / 2) runs per row. An entry is the
//    run's first pixel as an index y x W + x (4 bytes) and its length less
//    one (4 more bytes when W > 1), at most 8 x ceil(W / 2) <= 6 x W bytes
//    per row for W >= 2 and 4 bytes per row for W = 1.
//  - Gradient fill: runs of one row may touch, but every pixel joins one
//    run, so there are at most W x H runs. An entry is only the first-pixel
//    index (4 bytes); the run's last pixel is marked in the visited map.
// Either way the stack fits the 6 x W x H bytes the size queries report.
// Entries are copied byte-wise, so the buffer needs no alignment.
namespace derivi6 {
namespace {

constexpr uint64_t kStackBytesPerPixel = 6;

// Stack of runs in the caller's buffer, `capacity` bytes from `base`.
class RunStack {
 public:
  RunStack(uint8_t* base, size_t capacity, bool storesLength)
      : base_(base),
        capacity_(capacity),
        entryBytes_(storesLength ? 8 : 4) {}

  void push(uint32_t first, uint32_t lengthLess1) {
    // The bound described above makes this unreachable; it stays as the
    // last line of defence for the caller's memory.
    if (entryBytes_ > capacity_ - top_) {
      assertionFailed("run stack within the reported buffer size",
                      "src/kernels/distance_fill", __LINE__, "RunStack::push");
    }
    std::memcpy(base_ + top_, &first, 4);
    if (entryBytes_ == 8) std::memcpy(base_ + top_ + 4, &lengthLess1, 4);
    top_ += entryBytes_;
  }

  bool pop(uint32_t& first, uint32_t& lengthLess1) {
    if (top_ == 0) return false;
    top_ -= entryBytes_;
    std::memcpy(&first, base_ + top_, 4);
    lengthLess1 = 0;
    if (entryBytes_ == 8) std::memcpy(&lengthLess1, base_ + top_ + 4, 4);
    return true;
  }

 private:
  uint8_t* base_;
  size_t capacity_;
  size_t top_ = 0;
  size_t entryBytes_;
};

// The filled region as it grows: pixel count and bounding box.
class RegionRecord {
 public:
  void addRun(ptrdiff_t y, ptrdiff_t left, ptrdiff_t right) {
    area_ += right - left + 1;
    minX_ = std::min(minX_, left);
    maxX_ = std::max(maxX_, right);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
  }

  RuxiFillRegion finish(double value) const {
    RuxiFillRegion r;
    r.area = static_cast<double>(area_);
    r.value = value;
    r.rect.x = static_cast<int32_t>(minX_);
    r.rect.y = static_cast<int32_t>(minY_);
    r.rect.width = static_cast<int32_t>(maxX_ - minX_ + 1);
    r.rect.height = static_cast<int32_t>(maxY_ - minY_ + 1);
    return r;
  }

 private:
  int64_t area_ = 0;
  ptrdiff_t minX_ = std::numeric_limits<ptrdiff_t>::max();
  ptrdiff_t maxX_ = -1;
  ptrdiff_t minY_ = std::numeric_limits<ptrdiff_t>::max();
  ptrdiff_t maxY_ = -1;
};

// Equality with the seed's value. For floats, neither less nor greater:
// +0.0 equals -0.0 and a NaN equals every value.
struct SameAs8u {
  uint8_t seed;
  bool operator()(uint8_t p) const { return p == seed; }
};
struct SameAs32f {
  float seed;
  bool operator()(float p) const { return !(p < seed) && !(p > seed); }
};

// Whether candidate p may join next to region pixel q:
// q - minDelta <= p <= q + maxDelta.
struct InRange8u {
  uint32_t minDelta;
  uint32_t span;  // minDelta + maxDelta, below 256
  // p + minDelta - q wraps to a huge value when p is below the range.
  bool operator()(uint8_t p, uint8_t q) const {
    return uint32_t{p} + minDelta - uint32_t{q} <= span;
  }
};
struct InRange32f {
  float halfDiff;  // (minDelta - maxDelta) / 2
  float halfSum;   // (minDelta + maxDelta) / 2
  // Rejects only when the distance from the range's centre compares
  // greater than its half-width, so a NaN on either side joins.
  bool operator()(float p, float q) const {
    return !(std::fabs(p - q + halfDiff) > halfSum);
  }
};

struct Roi {
  ptrdiff_t width;
  ptrdiff_t height;
};

uint32_t runIndex(const Roi& roi, ptrdiff_t y, ptrdiff_t x) {
  return static_cast<uint32_t>(y * roi.width + x);
}

// Searches along a row for the plain fill, pixel by pixel: the first
// column in x..end-1 that matches (nextMatch) or does not (runEnd), end when
// there is none, and the first column of the matching run that ends just
// before column x, no further left than `begin` (runStart).
template <typename T, class Matches>
struct PixelSpans {
  Matches matches;
  ptrdiff_t nextMatch(const T* p, ptrdiff_t x, ptrdiff_t end) const {
    while (x < end && !matches(p[x])) ++x;
    return x;
  }
  ptrdiff_t runEnd(const T* p, ptrdiff_t x, ptrdiff_t end) const {
    while (x < end && matches(p[x])) ++x;
    return x;
  }
  ptrdiff_t runStart(const T* p, ptrdiff_t begin, ptrdiff_t x) const {
    while (x > begin && matches(p[x - 1])) --x;
    return x;
  }
};

// The same for 8u images, with vectors.
struct ByteSpans {
  uint8_t seed;
  ptrdiff_t nextMatch(const uint8_t* p, ptrdiff_t x, ptrdiff_t end) const {
    return HWY_DYNAMIC_DISPATCH(NextByteEqual)(p, x, end, seed);
  }
  ptrdiff_t runEnd(const uint8_t* p, ptrdiff_t x, ptrdiff_t end) const {
    return HWY_DYNAMIC_DISPATCH(NextByteDiffering)(p, x, end, seed);
  }
  ptrdiff_t runStart(const uint8_t* p, ptrdiff_t begin, ptrdiff_t x) const {
    return HWY_DYNAMIC_DISPATCH(RunStartOfByte)(p, begin, x, seed);
  }
};

template <typename T, bool kEight, class Spans>
RuxiFillRegion plainFill(T* image, ptrdiff_t step, Roi roi, RuxiPoint seed,
                         T newVal, const Spans& spans, void* buffer) {
  const ptrdiff_t w = roi.width, h = roi.height;
  RunStack stack(static_cast<uint8_t*>(buffer),
                 static_cast<size_t>(kStackBytesPerPixel * w * h), w > 1);
  RegionRecord region;

  // Fills the run of matching pixels through column x of row p (which
  // matches) and pushes it; returns its last column. newVal does not match,
  // so the run's own pixels end the searches of later runs.
  const auto fillRun = [&](T* p, ptrdiff_t y, ptrdiff_t x) {
    const ptrdiff_t right = spans.runEnd(p, x + 1, w) - 1;
    const ptrdiff_t left = spans.runStart(p, 0, x);
    std::fill(p + left, p + right + 1, newVal);
    stack.push(runIndex(roi, y, left), static_cast<uint32_t>(right - left));
    return right;
  };

  fillRun(row(image, step, seed.y), seed.y, seed.x);
  uint32_t first, lengthLess1;
  while (stack.pop(first, lengthLess1)) {
    const ptrdiff_t y = first / w, left = first % w, right = left + lengthLess1;
    region.addRun(y, left, right);
    const ptrdiff_t lo = kEight ? std::max<ptrdiff_t>(left - 1, 0) : left;
    const ptrdiff_t hi = kEight ? std::min(right + 1, w - 1) : right;
    for (const ptrdiff_t ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= h) continue;
      T* p = row(image, step, ny);
      for (ptrdiff_t x = spans.nextMatch(p, lo, hi + 1); x <= hi;
           x = spans.nextMatch(p, x, hi + 1)) {
        x = fillRun(p, ny, x) + 2;
      }
    }
  }
  return region.finish(static_cast<double>(newVal));
}

// Visited map of the gradient fill: one byte per pixel inside a frame of
// visited bytes, so no scan needs a bounds test.
constexpr uint8_t kVisited = 1;
constexpr uint8_t kRunEnd = 2;  // with kVisited: the last pixel of a run

class VisitedMap {
 public:
  VisitedMap(uint8_t* bytes, Roi roi) : bytes_(bytes), stride_(roi.width + 2) {
    const size_t rows = static_cast<size_t>(roi.height + 2);
    std::memset(bytes_, 0, rows * static_cast<size_t>(stride_));
    std::memset(bytes_, kVisited, static_cast<size_t>(stride_));
    std::memset(bytes_ + (rows - 1) * stride_, kVisited,
                static_cast<size_t>(stride_));
    for (ptrdiff_t y = 0; y < roi.height; ++y) {
      rowOf(y)[-1] = kVisited;
      rowOf(y)[roi.width] = kVisited;
    }
  }
  // Map row y, indexable from column -1 to width.
  uint8_t* rowOf(ptrdiff_t y) { return bytes_ + (y + 1) * stride_ + 1; }

 private:
  uint8_t* bytes_;
  ptrdiff_t stride_;
};

template <typename T, bool kEight, class InRange>
RuxiFillRegion gradientFill(T* image, ptrdiff_t step, Roi roi, RuxiPoint seed,
                            T newVal, InRange inRange, void* buffer) {
  const ptrdiff_t w = roi.width, h = roi.height;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  const size_t mapBytes = static_cast<size_t>((w + 2) * (h + 2));
  VisitedMap map(bytes, roi);
  RunStack stack(bytes + mapBytes,
                 static_cast<size_t>(kStackBytesPerPixel * w * h), false);
  RegionRecord region;

  // Seed run: each pixel is compared with its neighbour towards the seed.
  {
    uint8_t* m = map.rowOf(seed.y);
    const T* p = row(image, step, seed.y);
    ptrdiff_t left = seed.x, right = seed.x;
    m[seed.x] = kVisited;
    while (!m[right + 1] && inRange(p[right + 1], p[right])) m[++right] = kVisited;
    while (!m[left - 1] && inRange(p[left - 1], p[left])) m[--left] = kVisited;
    m[right] |= kRunEnd;
    stack.push(runIndex(roi, seed.y, left), 0);
  }

  uint32_t first, unused;
  while (stack.pop(first, unused)) {
    const ptrdiff_t y = first / w, left = first % w;
    const uint8_t* runMap = map.rowOf(y);
    ptrdiff_t right = left;
    while (!(runMap[right] & kRunEnd)) ++right;
    T* cur = row(image, step, y);

    for (const ptrdiff_t ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= h) continue;
      uint8_t* m = map.rowOf(ny);
      T* p = row(image, step, ny);
      // Whether unvisited column c of row ny passes against a pixel of the
      // current run next to it (diagonal ones too when 8-connected).
      const auto joinsFromRun = [&](ptrdiff_t c) {
        const ptrdiff_t from = kEight ? std::max(c - 1, left) : std::max(c, left);
        const ptrdiff_t to = kEight ? std::min(c + 1, right) : std::min(c, right);
        for (ptrdiff_t k = from; k <= to; ++k) {
          if (inRange(p[c], cur[k])) return true;
        }
        return false;
      };
      const ptrdiff_t lo = kEight ? left - 1 : left;
      const ptrdiff_t hi = kEight ? right + 1 : right;
      for (ptrdiff_t x = lo; x <= hi;) {
        if (m[x] || !joinsFromRun(x)) {
          ++x;
          continue;
        }
        ptrdiff_t a = x, b = x;
        m[x] = kVisited;
        while (!m[a - 1] && inRange(p[a - 1], p[a])) m[--a] = kVisited;
        // Growing right, a pixel may also join from the current run: from
        // any run pixel next to it, which for 8-connectivity includes
        // column right + 1 (next to the run's last pixel).
        while (!m[b + 1] && (inRange(p[b + 1], p[b]) || joinsFromRun(b + 1))) {
          m[++b] = kVisited;
        }
        m[b] |= kRunEnd;
        stack.push(runIndex(roi, ny, a), 0);
        x = b + 2;
      }
    }
    // Written only now: the scans above compared the original values.
    std::fill(cur + left, cur + right + 1, newVal);
    region.addRun(y, left, right);
  }
  return region.finish(static_cast<double>(newVal));
}

Roi roiOf(RuxiSize roi) { return {roi.width, roi.height}; }

}  // namespace

namespace kernels {

int32_t floodFillBufferSize(RuxiSize roi) {
  const int64_t bytes = bufferBytes(
      {{int64_t{kStackBytesPerPixel}, roi.width, roi.height}});
  return bytes < 0 ? 0 : static_cast<int32_t>(bytes);
}

int32_t gradientFillBufferSize(RuxiSize roi) {
  const int64_t bytes =
      bufferBytes({{int64_t{roi.width} + 2, int64_t{roi.height} + 2},
                   {int64_t{kStackBytesPerPixel}, roi.width, roi.height}});
  return bytes < 0 ? 0 : static_cast<int32_t>(bytes);
}

FillResult floodFill8u(uint8_t* image, int step, RuxiSize roi, RuxiPoint seed,
                       uint8_t newVal, bool eightConnected, void* buffer) {
  const SameAs8u matches{row(image, step, seed.y)[seed.x]};
  if (matches(newVal)) return {false, {}};
  const ByteSpans spans{matches.seed};
  const RuxiFillRegion region =
      eightConnected
          ? plainFill<uint8_t, true>(image, step, roiOf(roi), seed, newVal, spans, buffer)
          : plainFill<uint8_t, false>(image, step, roiOf(roi), seed, newVal, spans, buffer);
  return {true, region};
}

FillResult floodFill32f(float* image, int step, RuxiSize roi, RuxiPoint seed,
                        float newVal, bool eightConnected, void* buffer) {
  const SameAs32f matches{row(image, step, seed.y)[seed.x]};
  // Also true when either value is a NaN: nothing would stop the fill.
  if (matches(newVal)) return {false, {}};
  const PixelSpans<float, SameAs32f> spans{matches};
  const RuxiFillRegion region =
      eightConnected
          ? plainFill<float, true>(image, step, roiOf(roi), seed, newVal, spans, buffer)
          : plainFill<float, false>(image, step, roiOf(roi), seed, newVal, spans, buffer);
  return {true, region};
}

RuxiFillRegion gradientFill8u(uint8_t* image, int step, RuxiSize roi,
                              RuxiPoint seed, uint8_t newVal, int minDelta,
                              int maxDelta, bool eightConnected, void* buffer) {
  const InRange8u inRange{static_cast<uint32_t>(minDelta),
                          static_cast<uint32_t>(minDelta + maxDelta)};
  return eightConnected
             ? gradientFill<uint8_t, true>(image, step, roiOf(roi), seed, newVal, inRange, buffer)
             : gradientFill<uint8_t, false>(image, step, roiOf(roi), seed, newVal, inRange, buffer);
}

RuxiFillRegion gradientFill32f(float* image, int step, RuxiSize roi,
                               RuxiPoint seed, float newVal, float minDelta,
                               float maxDelta, bool eightConnected,
                               void* buffer) {
  const InRange32f inRange{(minDelta - maxDelta) * 0.5f,
                           (minDelta + maxDelta) * 0.5f};
  return eightConnected
             ? gradientFill<float, true>(image, step, roiOf(roi), seed, newVal, inRange, buffer)
             : gradientFill<float, false>(image, step, roiOf(roi), seed, newVal, inRange, buffer);
}

}  // namespace kernels
}  // namespace derivi6

#endif  // HWY_ONCE
