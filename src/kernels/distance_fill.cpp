// Chamfer distance-transform kernels. The destination rows double as the
// fixed-point work area: the forward pass seeds each row from the source and
// relaxes it against the rows above, the backward pass relaxes it against
// the rows below and turns every row into floats as soon as no later row
// needs it. Only the in-row steps run pixel by pixel; seeding, relaxing
// against whole rows and the conversion are vectorised.
#include "kernels/distance_fill.h"

#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/distance_fill.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "kernels/simd-inl.h"

#include "core/image.h"
#include "kernels/distance_fill_scalar.h"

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

template <bool kFive>
const void* DistanceTransform(const uint8_t* src, ptrdiff_t srcStep,
                              int32_t* dst, ptrdiff_t dstStep, Shape shape,
                              const scalar::ChamferCosts& c) {
  const ptrdiff_t w = shape.width, h = shape.height;
  const size_t n = static_cast<size_t>(w);
  for (ptrdiff_t y = 0; y < h; ++y) {
    int32_t* cur = row(dst, dstStep, y);
    SeedDistanceRow(row(src, srcStep, y), cur, n);
    if (y >= 1) {
      const int32_t* above2 = (kFive && y >= 2) ? row(dst, dstStep, y - 2) : nullptr;
      RelaxFromRows<kFive>(cur, row(dst, dstStep, y - 1), above2, w, c);
    }
    scalar::relaxForwardInRow(cur, w, c.a);
  }
  // Row y + 2 is converted once row y is final: rows y - 1 and y - 2 reach
  // at most two rows down.
  int32_t* cur = row(dst, dstStep, h - 1);
  for (ptrdiff_t y = h - 1;; --y) {
    if (y + 1 < h) {
      const int32_t* below2 = (kFive && y + 2 < h) ? row(dst, dstStep, y + 2) : nullptr;
      RelaxFromRows<kFive>(cur, row(dst, dstStep, y + 1), below2, w, c);
    }
    scalar::relaxBackwardInRow(cur, w, c.a);
    if (y + 2 < h) DistanceRowToFloat(row(dst, dstStep, y + 2), n);
    if (y == 0) break;
    cur = row(cur, -dstStep, 1);
  }
  for (ptrdiff_t y = h < 2 ? h - 1 : 1; y >= 0; --y) {
    DistanceRowToFloat(row(dst, dstStep, y), n);
  }
  return cur;
}

const void* DistanceTransform3x3(const uint8_t* src, ptrdiff_t srcStep,
                                 int32_t* dst, ptrdiff_t dstStep, Shape shape,
                                 const scalar::ChamferCosts& c) {
  return DistanceTransform<false>(src, srcStep, dst, dstStep, shape, c);
}
const void* DistanceTransform5x5(const uint8_t* src, ptrdiff_t srcStep,
                                 int32_t* dst, ptrdiff_t dstStep, Shape shape,
                                 const scalar::ChamferCosts& c) {
  return DistanceTransform<true>(src, srcStep, dst, dstStep, shape, c);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(DistanceTransform3x3);
HWY_EXPORT(DistanceTransform5x5);

namespace kernels {

const void* distanceTransform3x3(const uint8_t* src, int srcStep, float* dst,
                                 int dstStep, RuxiSize roi,
                                 const scalar::ChamferCosts& costs) {
  return HWY_DYNAMIC_DISPATCH(DistanceTransform3x3)(
      src, srcStep, reinterpret_cast<int32_t*>(dst), dstStep, shapeOf(roi),
      costs);
}

const void* distanceTransform5x5(const uint8_t* src, int srcStep, float* dst,
                                 int dstStep, RuxiSize roi,
                                 const scalar::ChamferCosts& costs) {
  return HWY_DYNAMIC_DISPATCH(DistanceTransform5x5)(
      src, srcStep, reinterpret_cast<int32_t*>(dst), dstStep, shapeOf(roi),
      costs);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
