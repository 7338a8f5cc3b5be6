// SPDX-License-Identifier: BSD-3-Clause
// Motion-history kernel: stamps moving pixels with the timestamp and clears
// still pixels older than the threshold, branch-free per pixel. History
// values are compared as integer bit patterns (see motion_history_scalar.h),
// so the result never depends on the float unit: -0.0 is older than +0.0 and
// NaN patterns are ordered by their bits. Contiguous ROIs run as one row.
#include "motion_geometry/motion_geometry_kernels.h"

#include <cstddef>
#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "motion_geometry/motion_history_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/order_key-inl.h"
#include "simd/simd-inl.h"

#include "core/image.h"
#include "motion_geometry/motion_history_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// kPositiveThr: the threshold pattern is a positive integer, and raw patterns
// compare correctly as signed integers; otherwise both sides go through the
// float order key first.
template <bool kPositiveThr>
void UpdateRows(const uint8_t* sil, ptrdiff_t silStep, float* mhi, ptrdiff_t mhiStep,
                Shape shape, uint32_t timestamp, uint32_t thr) {
  const hn::ScalableTag<int32_t> di;
  const hn::ScalableTag<float> df;
  const hn::Rebind<uint8_t, decltype(di)> d8;
  const auto stamp = hn::Set(di, static_cast<int32_t>(timestamp));
  const auto thrKey = hn::Set(di, kPositiveThr ? static_cast<int32_t>(thr)
                                               : floatOrderKey(static_cast<int32_t>(thr)));
  const auto zero = hn::Zero(di);
  const size_t n = static_cast<size_t>(shape.width);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const uint8_t* s = row(sil, silStep, y);
    float* m = row(mhi, mhiStep, y);
    ForEachVector(
        di, n,
        [&](size_t x) {
          const auto still = hn::Eq(hn::PromoteTo(di, hn::LoadU(d8, s + x)), zero);
          const auto history = hn::BitCast(di, hn::LoadU(df, m + x));
          const auto key = kPositiveThr ? history : FloatOrderKey(history);
          const auto aged = hn::IfThenZeroElse(hn::Lt(key, thrKey), history);
          hn::StoreU(hn::BitCast(df, hn::IfThenElse(still, aged, stamp)), df, m + x);
        },
        [&](size_t x) {
          uint32_t bits;
          std::memcpy(&bits, m + x, 4);
          bits = scalar::updateHistory(s[x], bits, timestamp, thr);
          std::memcpy(m + x, &bits, 4);
        });
  }
}

void UpdateMotionHistory(const uint8_t* sil, ptrdiff_t silStep, float* mhi,
                         ptrdiff_t mhiStep, Shape shape, uint32_t timestamp,
                         uint32_t thr) {
  if (static_cast<int32_t>(thr) > 0) {
    UpdateRows<true>(sil, silStep, mhi, mhiStep, shape, timestamp, thr);
  } else {
    UpdateRows<false>(sil, silStep, mhi, mhiStep, shape, timestamp, thr);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(UpdateMotionHistory);

namespace kernels {

void updateMotionHistory(const uint8_t* sil, int silStep, float* mhi, int mhiStep,
                         RuxiSize roi, uint32_t timestamp, uint32_t thr) {
  if (roi.width <= 0 || roi.height <= 0) return;
  const Shape shape = mergeContiguous(roi, {{silStep, 1}, {mhiStep, 4}});
  HWY_DYNAMIC_DISPATCH(UpdateMotionHistory)(sil, silStep, mhi, mhiStep, shape,
                                            timestamp, thr);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
