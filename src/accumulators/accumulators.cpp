// SPDX-License-Identifier: BSD-3-Clause
// Accumulation of 8u, 8s or 32f images into a 32f accumulator, in place:
//
//   Add          d = d + s
//   AddSquare    d = d + s x s
//   AddProduct   d = d + s1 x s2
//   AddWeighted  d = d + (s - d) x alpha   (running average; alpha is the
//                weight of the new sample and is used as given)
//
// The masked forms update a pixel only where its mask byte is nonzero; an
// unselected accumulator element keeps its bits, even when its sources hold
// infinities or NaN. Combined check profile: null pointer -8; negative size,
// a step shorter than its image's row or a 32f step not a multiple of 4 -6;
// an empty ROI then succeeds without touching memory.
#include "core/check.h"
#include "accumulators/accumulators_kernels.h"

using namespace derivi6;

namespace {

// The kernel call shared by every wrapper once its checks have passed.
template <typename T>
RuxStatus run(AccumulateOp op, const AccumulateImages<T>& images, RuxiSize roi,
              float alpha = 0.0f) {
  // Runs only after the wrapper's checks, so a null pointer or bad step is still reported for an
  // empty ROI.
  if (isEmpty(roi)) return ruxStatusOk;
  // alpha reaches every kernel, but only AddWeighted reads it; the other wrappers pass 0.
  kernels::accumulate(op, images, roi, alpha);
  return ruxStatusOk;
}

// One source (Add, AddSquare, AddWeighted), with or without a mask.
template <typename T>
RuxStatus oneSource(AccumulateOp op, const T* pSrc, int srcStep, Rux32f* pSrcDst,
                    int srcDstStep, RuxiSize roi, float alpha) {
  // stepOf takes its rule from pSrc's element type, so one template checks 8u, 8s and 32f sources;
  // the accumulator is always checked as 32f.
  DERIVI6_RETURN_IF_FAILED(checkCombined(
      {pSrc, pSrcDst}, {stepOf(pSrc, srcStep), step32f(srcDstStep)}, roi));
  // Fields run source 1, source 2, mask, accumulator, each with its step; the null mask selects
  // the unmasked kernel, and the null second source is never read because only AddProduct reads a
  // second row.
  return run<T>(op, {pSrc, srcStep, nullptr, 0, nullptr, 0, pSrcDst, srcDstStep},
                roi, alpha);
}

template <typename T>
RuxStatus oneSourceMasked(AccumulateOp op, const T* pSrc, int srcStep,
                          const Rux8u* pMask, int maskStep, Rux32f* pSrcDst,
                          int srcDstStep, RuxiSize roi, float alpha) {
  // The mask is checked with the other pointers; since the kernel takes a null mask to mean
  // unmasked, this check is what turns a null pMask into an error instead of an unmasked update.
  DERIVI6_RETURN_IF_FAILED(checkCombined(
      {pSrc, pMask, pSrcDst},
      {stepOf(pSrc, srcStep), step8u(maskStep), step32f(srcDstStep)}, roi));
  // Same field order as the unmasked call, with pMask and maskStep filled in.
  return run<T>(op,
                {pSrc, srcStep, nullptr, 0, pMask, maskStep, pSrcDst, srcDstStep},
                roi, alpha);
}

// Two sources (AddProduct), with or without a mask.
template <typename T>
RuxStatus product(bool masked, const T* pSrc1, int src1Step, const T* pSrc2,
                  int src2Step, const Rux8u* pMask, int maskStep,
                  Rux32f* pSrcDst, int srcDstStep, RuxiSize roi) {
  // Both steps are built once and shared by the masked and unmasked checks.
  const ImageStep s1 = stepOf(pSrc1, src1Step), s2 = stepOf(pSrc2, src2Step);
  DERIVI6_RETURN_IF_FAILED(
      masked ? checkCombined({pSrc1, pSrc2, pMask, pSrcDst},
                             {s1, s2, step8u(maskStep), step32f(srcDstStep)}, roi)
             : checkCombined({pSrc1, pSrc2, pSrcDst},
                             {s1, s2, step32f(srcDstStep)}, roi));
  // pMask is dropped when masked is false, so the unmasked forms run the unmasked kernel whatever
  // they pass; alpha keeps its default because AddProduct ignores it.
  return run<T>(AccumulateOp::kAddProduct,
                {pSrc1, src1Step, pSrc2, src2Step, masked ? pMask : nullptr,
                 maskStep, pSrcDst, srcDstStep},
                roi);
}

}  // namespace

extern "C" {

// Add.
RuxStatus ruxiAdd_8u32f_C1IR(const Rux8u* pSrc, int srcStep, Rux32f* pSrcDst,
                             int srcDstStep, RuxiSize roiSize) {
  // Each byte becomes an exact float before the add: an accumulator of 1.5 plus a pixel of 200
  // gives 201.5.
  return oneSource(AccumulateOp::kAdd, pSrc, srcStep, pSrcDst, srcDstStep,
                   roiSize, 0.0f);
}
// Signed bytes add as -128..127: an accumulator of 0 plus -5 gives -5.
RuxStatus ruxiAdd_8s32f_C1IR(const Rux8s* pSrc, int srcStep, Rux32f* pSrcDst,
                             int srcDstStep, RuxiSize roiSize) {
  return oneSource(AccumulateOp::kAdd, pSrc, srcStep, pSrcDst, srcDstStep,
                   roiSize, 0.0f);
}
// The mask has its own step, independent of the source and accumulator steps.
RuxStatus ruxiAdd_8u32f_C1IMR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                              int maskStep, Rux32f* pSrcDst, int srcDstStep,
                              RuxiSize roiSize) {
  return oneSourceMasked(AccumulateOp::kAdd, pSrc, srcStep, pMask, maskStep,
                         pSrcDst, srcDstStep, roiSize, 0.0f);
}
RuxStatus ruxiAdd_8s32f_C1IMR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                              int maskStep, Rux32f* pSrcDst, int srcDstStep,
                              RuxiSize roiSize) {
  return oneSourceMasked(AccumulateOp::kAdd, pSrc, srcStep, pMask, maskStep,
                         pSrcDst, srcDstStep, roiSize, 0.0f);
}
// A float source adds with single-precision rounding: 16777216 plus 1 stays 16777216.
RuxStatus ruxiAdd_32f_C1IMR(const Rux32f* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, Rux32f* pSrcDst, int srcDstStep,
                            RuxiSize roiSize) {
  return oneSourceMasked(AccumulateOp::kAdd, pSrc, srcStep, pMask, maskStep,
                         pSrcDst, srcDstStep, roiSize, 0.0f);
}

// AddSquare.
RuxStatus ruxiAddSquare_8u32f_C1IR(const Rux8u* pSrc, int srcStep,
                                   Rux32f* pSrcDst, int srcDstStep,
                                   RuxiSize roiSize) {
  // 255 x 255 = 65025 is exact in float, so only the add can round.
  return oneSource(AccumulateOp::kAddSquare, pSrc, srcStep, pSrcDst, srcDstStep,
                   roiSize, 0.0f);
}
// Squares are never negative: -128 contributes 16384.
RuxStatus ruxiAddSquare_8s32f_C1IR(const Rux8s* pSrc, int srcStep,
                                   Rux32f* pSrcDst, int srcDstStep,
                                   RuxiSize roiSize) {
  return oneSource(AccumulateOp::kAddSquare, pSrc, srcStep, pSrcDst, srcDstStep,
                   roiSize, 0.0f);
}
// The square and the sum round separately; a source of 2e19 squares past the float range, so the
// accumulator becomes +infinity.
RuxStatus ruxiAddSquare_32f_C1IR(const Rux32f* pSrc, int srcStep,
                                 Rux32f* pSrcDst, int srcDstStep,
                                 RuxiSize roiSize) {
  return oneSource(AccumulateOp::kAddSquare, pSrc, srcStep, pSrcDst, srcDstStep,
                   roiSize, 0.0f);
}
RuxStatus ruxiAddSquare_8u32f_C1IMR(const Rux8u* pSrc, int srcStep,
                                    const Rux8u* pMask, int maskStep,
                                    Rux32f* pSrcDst, int srcDstStep,
                                    RuxiSize roiSize) {
  return oneSourceMasked(AccumulateOp::kAddSquare, pSrc, srcStep, pMask,
                         maskStep, pSrcDst, srcDstStep, roiSize, 0.0f);
}
RuxStatus ruxiAddSquare_8s32f_C1IMR(const Rux8s* pSrc, int srcStep,
                                    const Rux8u* pMask, int maskStep,
                                    Rux32f* pSrcDst, int srcDstStep,
                                    RuxiSize roiSize) {
  return oneSourceMasked(AccumulateOp::kAddSquare, pSrc, srcStep, pMask,
                         maskStep, pSrcDst, srcDstStep, roiSize, 0.0f);
}
RuxStatus ruxiAddSquare_32f_C1IMR(const Rux32f* pSrc, int srcStep,
                                  const Rux8u* pMask, int maskStep,
                                  Rux32f* pSrcDst, int srcDstStep,
                                  RuxiSize roiSize) {
  return oneSourceMasked(AccumulateOp::kAddSquare, pSrc, srcStep, pMask,
                         maskStep, pSrcDst, srcDstStep, roiSize, 0.0f);
}

// AddProduct.
RuxStatus ruxiAddProduct_8u32f_C1IR(const Rux8u* pSrc1, int src1Step,
                                    const Rux8u* pSrc2, int src2Step,
                                    Rux32f* pSrcDst, int srcDstStep,
                                    RuxiSize roiSize) {
  // No mask: a null pointer and step 0 go in, and product leaves the mask out of the checks.
  return product(false, pSrc1, src1Step, pSrc2, src2Step, nullptr, 0, pSrcDst,
                 srcDstStep, roiSize);
}
// Products of signed bytes stay exact: -128 x 127 = -16256.
RuxStatus ruxiAddProduct_8s32f_C1IR(const Rux8s* pSrc1, int src1Step,
                                    const Rux8s* pSrc2, int src2Step,
                                    Rux32f* pSrcDst, int srcDstStep,
                                    RuxiSize roiSize) {
  return product(false, pSrc1, src1Step, pSrc2, src2Step, nullptr, 0, pSrcDst,
                 srcDstStep, roiSize);
}
RuxStatus ruxiAddProduct_32f_C1IR(const Rux32f* pSrc1, int src1Step,
                                  const Rux32f* pSrc2, int src2Step,
                                  Rux32f* pSrcDst, int srcDstStep,
                                  RuxiSize roiSize) {
  // NaN in either source makes the updated accumulator NaN.
  return product(false, pSrc1, src1Step, pSrc2, src2Step, nullptr, 0, pSrcDst,
                 srcDstStep, roiSize);
}
RuxStatus ruxiAddProduct_8u32f_C1IMR(const Rux8u* pSrc1, int src1Step,
                                     const Rux8u* pSrc2, int src2Step,
                                     const Rux8u* pMask, int maskStep,
                                     Rux32f* pSrcDst, int srcDstStep,
                                     RuxiSize roiSize) {
  // All four pointers, the mask included, must be non-null and have valid steps.
  return product(true, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
                 pSrcDst, srcDstStep, roiSize);
}
RuxStatus ruxiAddProduct_8s32f_C1IMR(const Rux8s* pSrc1, int src1Step,
                                     const Rux8s* pSrc2, int src2Step,
                                     const Rux8u* pMask, int maskStep,
                                     Rux32f* pSrcDst, int srcDstStep,
                                     RuxiSize roiSize) {
  return product(true, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
                 pSrcDst, srcDstStep, roiSize);
}
RuxStatus ruxiAddProduct_32f_C1IMR(const Rux32f* pSrc1, int src1Step,
                                   const Rux32f* pSrc2, int src2Step,
                                   const Rux8u* pMask, int maskStep,
                                   Rux32f* pSrcDst, int srcDstStep,
                                   RuxiSize roiSize) {
  return product(true, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
                 pSrcDst, srcDstStep, roiSize);
}

// AddWeighted.
RuxStatus ruxiAddWeighted_8u32f_C1IR(const Rux8u* pSrc, int srcStep,
                                     Rux32f* pSrcDst, int srcDstStep,
                                     RuxiSize roiSize, Rux32f alpha) {
  // alpha 0.25 moves an accumulator of 100 toward a pixel of 200 by a quarter of the gap: 100 +
  // 100 x 0.25 = 125.
  return oneSource(AccumulateOp::kAddWeighted, pSrc, srcStep, pSrcDst,
                   srcDstStep, roiSize, alpha);
}
RuxStatus ruxiAddWeighted_8s32f_C1IR(const Rux8s* pSrc, int srcStep,
                                     Rux32f* pSrcDst, int srcDstStep,
                                     RuxiSize roiSize, Rux32f alpha) {
  // With alpha 1 the result is d + (s - d), which equals s when the difference is exact; for
  // example d = 3.5 and s = -7 give -7.
  return oneSource(AccumulateOp::kAddWeighted, pSrc, srcStep, pSrcDst,
                   srcDstStep, roiSize, alpha);
}
// alpha 0 leaves finite values unchanged, but an infinite source gives infinity x 0, so the
// accumulator becomes NaN.
RuxStatus ruxiAddWeighted_32f_C1IR(const Rux32f* pSrc, int srcStep,
                                   Rux32f* pSrcDst, int srcDstStep,
                                   RuxiSize roiSize, Rux32f alpha) {
  return oneSource(AccumulateOp::kAddWeighted, pSrc, srcStep, pSrcDst,
                   srcDstStep, roiSize, alpha);
}
RuxStatus ruxiAddWeighted_8u32f_C1IMR(const Rux8u* pSrc, int srcStep,
                                      const Rux8u* pMask, int maskStep,
                                      Rux32f* pSrcDst, int srcDstStep,
                                      RuxiSize roiSize, Rux32f alpha) {
  // Unselected pixels keep their value, so each pixel's running average covers only the frames in
  // which its mask byte was set.
  return oneSourceMasked(AccumulateOp::kAddWeighted, pSrc, srcStep, pMask,
                         maskStep, pSrcDst, srcDstStep, roiSize, alpha);
}
RuxStatus ruxiAddWeighted_8s32f_C1IMR(const Rux8s* pSrc, int srcStep,
                                      const Rux8u* pMask, int maskStep,
                                      Rux32f* pSrcDst, int srcDstStep,
                                      RuxiSize roiSize, Rux32f alpha) {
  return oneSourceMasked(AccumulateOp::kAddWeighted, pSrc, srcStep, pMask,
                         maskStep, pSrcDst, srcDstStep, roiSize, alpha);
}
RuxStatus ruxiAddWeighted_32f_C1IMR(const Rux32f* pSrc, int srcStep,
                                    const Rux8u* pMask, int maskStep,
                                    Rux32f* pSrcDst, int srcDstStep,
                                    RuxiSize roiSize, Rux32f alpha) {
  // The 32f masked form reads a float source, a byte mask and a float accumulator, each at its own
  // step.
  return oneSourceMasked(AccumulateOp::kAddWeighted, pSrc, srcStep, pMask,
                         maskStep, pSrcDst, srcDstStep, roiSize, alpha);
}

}  // extern "C"
