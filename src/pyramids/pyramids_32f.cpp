// SPDX-License-Identifier: BSD-3-Clause
// One level of a Gaussian pyramid for 32f images: the smoothing, border rule
// and checks of the 8-bit levels (pyramids_8bit.cpp), in single precision. The
// horizontal sums are floats in the caller's buffer; the vertical sum is
// scaled by 1/256 (down) or 1/64 (up). Both sums are formed in one fixed
// order on every SIMD target: (outer pair) + 4 x (inner pair) + 6 x centre
// down, (left + right) + 6 x centre and 4 x (centre + right) up.
//
// Checks: null -8; then -6 for a negative size, a step shorter than its row
// or not a multiple of 4, an odd size down, or a width whose buffer the size
// queries cannot report. An empty ROI then succeeds untouched.
#include "core/check.h"
#include "pyramids/pyramids_kernels.h"
#include "pyramids/level_checks.h"

using namespace derivi6;

namespace {

RuxStatus pyrDown32f(const float* src, int srcStep, float* dst, int dstStep,
                     RuxiSize roi, uint8_t* buffer, int Cs) {
  DERIVI6_PYR_ASSERT_CHANNELS(Cs, "src/rxcvpyr32f");
  DERIVI6_RETURN_IF_FAILED(checkPyrLevel(PyrDirection::kDown, src, srcStep,
                                         dst, dstStep, roi, buffer, Cs));
  if (isEmpty(roi)) return ruxStatusOk;
  kernels::pyrDown32f(src, srcStep, dst, dstStep, roi, Cs, buffer);
  return ruxStatusOk;
}

RuxStatus pyrUp32f(const float* src, int srcStep, float* dst, int dstStep,
                   RuxiSize roi, uint8_t* buffer, int Cs) {
  DERIVI6_PYR_ASSERT_CHANNELS(Cs, "src/rxcvpyr32f");
  DERIVI6_RETURN_IF_FAILED(checkPyrLevel(PyrDirection::kUp, src, srcStep, dst,
                                         dstStep, roi, buffer, Cs));
  if (isEmpty(roi)) return ruxStatusOk;
  kernels::pyrUp32f(src, srcStep, dst, dstStep, roi, Cs, buffer);
  return ruxStatusOk;
}

}  // namespace

extern "C" {

RuxStatus ruxiPyrDown_Gauss5x5_32f_C1R(const Rux32f* pSrc, int srcStep,
                                       Rux32f* pDst, int dstStep,
                                       RuxiSize roiSize, Rux8u* pBuffer) {
  return pyrDown32f(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 1);
}
RuxStatus ruxiPyrDown_Gauss5x5_32f_C3R(const Rux32f* pSrc, int srcStep,
                                       Rux32f* pDst, int dstStep,
                                       RuxiSize roiSize, Rux8u* pBuffer) {
  return pyrDown32f(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 3);
}
RuxStatus ruxiPyrUp_Gauss5x5_32f_C1R(const Rux32f* pSrc, int srcStep,
                                     Rux32f* pDst, int dstStep,
                                     RuxiSize roiSize, Rux8u* pBuffer) {
  return pyrUp32f(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 1);
}
RuxStatus ruxiPyrUp_Gauss5x5_32f_C3R(const Rux32f* pSrc, int srcStep,
                                     Rux32f* pDst, int dstStep,
                                     RuxiSize roiSize, Rux8u* pBuffer) {
  return pyrUp32f(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 3);
}

}  // extern "C"
