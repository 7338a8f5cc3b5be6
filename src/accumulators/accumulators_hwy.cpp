// SPDX-License-Identifier: BSD-3-Clause
// Accumulator kernels. Each vector converts a run of source pixels to floats
// (8-bit values are exact in single precision), forms the new accumulator
// values with one multiply and one add (never fused, so every target rounds
// as the scalar path does) and stores them back; the mask picks, lane by
// lane, between the new value and the old one without branches. A ROI whose
// rows are back to back is walked as one long row.
// The multiply and the add must round separately on every target; the
// library is built with -ffp-contract=off so no target fuses them.

#include "accumulators/accumulators_kernels.h"

#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "accumulators/accumulators_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/simd-inl.h"

#include "core/image.h"
#include "accumulators/accumulators_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

namespace {

template <AccumulateOp kOp, typename T, bool kMasked>
void AccumulateRows(const AccumulateImages<T>& im, Shape shape, float alpha) {
  const hn::ScalableTag<float> df;
  const hn::Rebind<uint8_t, decltype(df)> dm;
  const hn::Rebind<uint32_t, decltype(df)> dm32;
  const auto alphaV = hn::Set(df, alpha);
  const size_t n = static_cast<size_t>(shape.width);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const T* s1 = row(im.src1, im.src1Step, y);
    const T* s2 =
        kOp == AccumulateOp::kAddProduct ? row(im.src2, im.src2Step, y) : s1;
    const uint8_t* m = kMasked ? row(im.mask, im.maskStep, y) : nullptr;
    float* acc = row(im.acc, im.accStep, y);
    ForEachVector(
        df, n,
        [&](size_t x) {
          const auto d = hn::LoadU(df, acc + x);
          const auto a = LoadAsFloat(df, s1 + x);
          hn::Vec<decltype(df)> r;
          switch (kOp) {
            case AccumulateOp::kAdd:
              r = hn::Add(d, a);
              break;
            case AccumulateOp::kAddSquare:
              r = hn::Add(d, hn::Mul(a, a));
              break;
            case AccumulateOp::kAddProduct:
              r = hn::Add(d, hn::Mul(a, LoadAsFloat(df, s2 + x)));
              break;
            case AccumulateOp::kAddWeighted:
              r = hn::Add(d, hn::Mul(hn::Sub(a, d), alphaV));
              break;
          }
          if (kMasked) {
            const auto mv = hn::PromoteTo(dm32, hn::LoadU(dm, m + x));
            r = hn::IfThenElse(hn::RebindMask(df, hn::Ne(mv, hn::Zero(dm32))),
                               r, d);
          }
          hn::StoreU(r, df, acc + x);
        },
        [&](size_t x) {
          acc[x] = kMasked ? scalar::accumulateMasked<kOp>(acc[x], s1[x],
                                                           s2[x], m[x], alpha)
                           : scalar::accumulate<kOp>(acc[x], s1[x], s2[x],
                                                     alpha);
        });
  }
}

template <typename T>
void AccumulateAny(AccumulateOp op, const AccumulateImages<T>& im, Shape shape,
                   float alpha) {
  const bool masked = im.mask != nullptr;
  switch (op) {
    case AccumulateOp::kAdd:
      return masked ? AccumulateRows<AccumulateOp::kAdd, T, true>(im, shape, alpha)
                    : AccumulateRows<AccumulateOp::kAdd, T, false>(im, shape, alpha);
    case AccumulateOp::kAddSquare:
      return masked
                 ? AccumulateRows<AccumulateOp::kAddSquare, T, true>(im, shape, alpha)
                 : AccumulateRows<AccumulateOp::kAddSquare, T, false>(im, shape, alpha);
    case AccumulateOp::kAddProduct:
      return masked
                 ? AccumulateRows<AccumulateOp::kAddProduct, T, true>(im, shape, alpha)
                 : AccumulateRows<AccumulateOp::kAddProduct, T, false>(im, shape, alpha);
    case AccumulateOp::kAddWeighted:
      return masked
                 ? AccumulateRows<AccumulateOp::kAddWeighted, T, true>(im, shape, alpha)
                 : AccumulateRows<AccumulateOp::kAddWeighted, T, false>(im, shape, alpha);
  }
}

}  // namespace

void Accumulate8u(AccumulateOp op, const AccumulateImages<uint8_t>& im,
                  Shape shape, float alpha) {
  AccumulateAny(op, im, shape, alpha);
}
void Accumulate8s(AccumulateOp op, const AccumulateImages<int8_t>& im,
                  Shape shape, float alpha) {
  AccumulateAny(op, im, shape, alpha);
}
void Accumulate32f(AccumulateOp op, const AccumulateImages<float>& im,
                   Shape shape, float alpha) {
  AccumulateAny(op, im, shape, alpha);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(Accumulate8u);
HWY_EXPORT(Accumulate8s);
HWY_EXPORT(Accumulate32f);

namespace {

// One long row when every image the call reads or writes is back to back;
// images the call does not use repeat the first source's layout.
template <typename T>
Shape accumulateShape(AccumulateOp op, const AccumulateImages<T>& im,
                      RuxiSize roi) {
  const ptrdiff_t e = sizeof(T);
  const RowLayout src1{im.src1Step, e};
  return mergeContiguous(
      roi, {src1, op == AccumulateOp::kAddProduct ? RowLayout{im.src2Step, e} : src1,
            im.mask != nullptr ? RowLayout{im.maskStep, 1} : src1,
            RowLayout{im.accStep, 4}});
}

}  // namespace

namespace kernels {

void accumulate(AccumulateOp op, const AccumulateImages<uint8_t>& im,
                RuxiSize roi, float alpha) {
  HWY_DYNAMIC_DISPATCH(Accumulate8u)(op, im, accumulateShape(op, im, roi), alpha);
}
void accumulate(AccumulateOp op, const AccumulateImages<int8_t>& im,
                RuxiSize roi, float alpha) {
  HWY_DYNAMIC_DISPATCH(Accumulate8s)(op, im, accumulateShape(op, im, roi), alpha);
}
void accumulate(AccumulateOp op, const AccumulateImages<float>& im,
                RuxiSize roi, float alpha) {
  HWY_DYNAMIC_DISPATCH(Accumulate32f)(op, im, accumulateShape(op, im, roi), alpha);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
