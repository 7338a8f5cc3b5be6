// SPDX-License-Identifier: BSD-3-Clause
// Absolute-difference kernels: 8u exactly from saturating subtracts, 32f as
// the absolute value of the single-precision difference. A ROI whose rows
// are back to back is walked as one long row.
#include "absdiff/absdiff_kernels.h"

#include <cstddef>

#undef HWY_TARGET_INCLUDE
// HWY_TARGET_INCLUDE names this file so foreach_target.h includes it again for each enabled
// target; the code between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE is compiled once per
// target, and the HWY_ONCE block below only once.
#define HWY_TARGET_INCLUDE "absdiff/absdiff_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/simd-inl.h"

#include "core/image.h"
#include "absdiff/absdiff_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The second operand of a difference: another image, or one value for
// every pixel.
template <typename T>
struct ImageOperand {
  const T* base;
  ptrdiff_t step;
  const T* rowAt(ptrdiff_t y) const { return row(base, step, y); }
  template <class D>
  HWY_INLINE hn::Vec<D> load(D d, const T* r, size_t x) const {
    return hn::LoadU(d, r + x);
  }
  T at(const T* r, size_t x) const { return r[x]; }
};

template <typename T>
struct ConstOperand {
  T value;
  // Returns null because load and at below ignore their row pointer, so the null row that reaches
  // AbsDiffRows is never dereferenced.
  const T* rowAt(ptrdiff_t) const { return nullptr; }
  template <class D>
  HWY_INLINE hn::Vec<D> load(D d, const T*, size_t) const {
    // Broadcasts the constant to every lane, so each vector step compares a full run of pixels
    // against the same value.
    return hn::Set(d, value);
  }
  T at(const T*, size_t) const { return value; }
};

HWY_INLINE hn::Vec<hn::ScalableTag<uint8_t>> Difference(
    hn::Vec<hn::ScalableTag<uint8_t>> a, hn::Vec<hn::ScalableTag<uint8_t>> b) {
  // Must give the same bytes as scalar::absDiff8u, which handles each row's leftover pixels; for
  // example 10 and 250 give 240 in either order.
  return AbsDiffUnsigned(a, b);
}
HWY_INLINE hn::Vec<hn::ScalableTag<float>> Difference(
    hn::Vec<hn::ScalableTag<float>> a, hn::Vec<hn::ScalableTag<float>> b) {
  // Rounds the difference once, then clears the sign; operands 3e38 and -3e38 overflow to
  // +infinity, and a NaN operand yields NaN, matching std::fabs in the scalar twin.
  return hn::Abs(hn::Sub(a, b));
}
// Scalar overloads, picked by element type, for the elements left after the last full vector.
HWY_INLINE uint8_t Difference(uint8_t a, uint8_t b) { return scalar::absDiff8u(a, b); }
HWY_INLINE float Difference(float a, float b) { return scalar::absDiff32f(a, b); }

// dst = |src - second| row by row; each element is read before the element
// at the same place is written, so dst may be src.
template <typename T, class Second>
HWY_INLINE void AbsDiffRows(const T* src, ptrdiff_t srcStep, const Second& second,
                            T* dst, ptrdiff_t dstStep, Shape shape) {
  const hn::ScalableTag<T> d;
  const size_t n = static_cast<size_t>(shape.width);
  for (ptrdiff_t y = 0; y < shape.height; ++y) {
    const T* a = row(src, srcStep, y);
    // Null for a constant operand; it is only passed on to second.load and second.at.
    const T* b = second.rowAt(y);
    T* out = row(dst, dstStep, y);
    // The first lambda covers a full vector starting at x, the second a single leftover element.
    ForEachVector(
        d, n,
        [&](size_t x) {
          hn::StoreU(Difference(hn::LoadU(d, a + x), second.load(d, b, x)), d, out + x);
        },
        [&](size_t x) { out[x] = Difference(a[x], second.at(b, x)); });
  }
}

void AbsDiff8u(const uint8_t* src1, ptrdiff_t src1Step, const uint8_t* src2,
               ptrdiff_t src2Step, uint8_t* dst, ptrdiff_t dstStep, Shape shape) {
  AbsDiffRows(src1, src1Step, ImageOperand<uint8_t>{src2, src2Step}, dst, dstStep, shape);
}

void AbsDiffConst8u(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst,
                    ptrdiff_t dstStep, Shape shape, uint8_t k) {
  AbsDiffRows(src, srcStep, ConstOperand<uint8_t>{k}, dst, dstStep, shape);
}

void AbsDiff32f(const float* src1, ptrdiff_t src1Step, const float* src2,
                ptrdiff_t src2Step, float* dst, ptrdiff_t dstStep, Shape shape) {
  AbsDiffRows(src1, src1Step, ImageOperand<float>{src2, src2Step}, dst, dstStep, shape);
}

void AbsDiffConst32f(const float* src, ptrdiff_t srcStep, float* dst,
                     ptrdiff_t dstStep, Shape shape, float k) {
  AbsDiffRows(src, srcStep, ConstOperand<float>{k}, dst, dstStep, shape);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

// HWY_EXPORT builds the per-target function table that HWY_DYNAMIC_DISPATCH picks from at run
// time, covering the targets compiled above.
HWY_EXPORT(AbsDiff8u);
HWY_EXPORT(AbsDiffConst8u);
HWY_EXPORT(AbsDiff32f);
HWY_EXPORT(AbsDiffConst32f);

namespace kernels {

void absDiff8u(const uint8_t* src1, int src1Step, const uint8_t* src2,
               int src2Step, uint8_t* dst, int dstStep, RuxiSize roi) {
  // Each pair is a step and an element size in bytes; with 1-byte pixels, a 100x3 ROI whose three
  // steps are all 100 can run as one 300-pixel row.
  const Shape shape =
      mergeContiguous(roi, {{src1Step, 1}, {src2Step, 1}, {dstStep, 1}});
  HWY_DYNAMIC_DISPATCH(AbsDiff8u)(src1, src1Step, src2, src2Step, dst, dstStep,
                                  shape);
}

void absDiffConst8u(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                    RuxiSize roi, uint8_t k) {
  const Shape shape = mergeContiguous(roi, {{srcStep, 1}, {dstStep, 1}});
  // The constant operand has no layout, so only the source and destination steps decide whether
  // rows merge.
  HWY_DYNAMIC_DISPATCH(AbsDiffConst8u)(src, srcStep, dst, dstStep, shape, k);
}

void absDiff32f(const float* src1, int src1Step, const float* src2,
                int src2Step, float* dst, int dstStep, RuxiSize roi) {
  // Element size 4 for floats: steps of 400 bytes make a 100-wide ROI back to back.
  const Shape shape =
      mergeContiguous(roi, {{src1Step, 4}, {src2Step, 4}, {dstStep, 4}});
  HWY_DYNAMIC_DISPATCH(AbsDiff32f)(src1, src1Step, src2, src2Step, dst,
                                   dstStep, shape);
}

void absDiffConst32f(const float* src, int srcStep, float* dst, int dstStep,
                     RuxiSize roi, float k) {
  const Shape shape = mergeContiguous(roi, {{srcStep, 4}, {dstStep, 4}});
  HWY_DYNAMIC_DISPATCH(AbsDiffConst32f)(src, srcStep, dst, dstStep, shape, k);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
