// SPDX-License-Identifier: BSD-3-Clause
// Absolute difference of two images, or of an image and a constant.
//
// dst = |src1 - src2| per pixel: exact for 8u, rounded to single precision
// for 32f (NaN operands give NaN, an infinite difference +infinity). The 8u
// constant is clamped to 0..255 here, so every int is accepted. Standard
// check profile; the destination may be one of the sources.
#include "core/check.h"
#include "core/image.h"
#include "absdiff/absdiff_kernels.h"

using namespace derivi6;

extern "C" {

RuxStatus ruxiAbsDiff_8u_C1R(const Rux8u* pSrc1, int src1Step,
                             const Rux8u* pSrc2, int src2Step, Rux8u* pDst,
                             int dstStep, RuxiSize roiSize) {
  DERIVI6_RETURN_IF_FAILED(
      checkStandard({pSrc1, pSrc2, pDst},
                    {step8u(src1Step), step8u(src2Step), step8u(dstStep)},
                    roiSize));
  kernels::absDiff8u(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize);
  return ruxStatusOk;
}

RuxStatus ruxiAbsDiffC_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
                              int dstStep, RuxiSize roiSize, int value) {
  DERIVI6_RETURN_IF_FAILED(checkStandard(
      {pSrc, pDst}, {step8u(srcStep), step8u(dstStep)}, roiSize));
  kernels::absDiffConst8u(pSrc, srcStep, pDst, dstStep, roiSize,
                          static_cast<uint8_t>(clampTo(value, 0, 255)));
  return ruxStatusOk;
}

RuxStatus ruxiAbsDiff_32f_C1R(const Rux32f* pSrc1, int src1Step,
                              const Rux32f* pSrc2, int src2Step, Rux32f* pDst,
                              int dstStep, RuxiSize roiSize) {
  DERIVI6_RETURN_IF_FAILED(
      checkStandard({pSrc1, pSrc2, pDst},
                    {step32f(src1Step), step32f(src2Step), step32f(dstStep)},
                    roiSize));
  kernels::absDiff32f(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep,
                      roiSize);
  return ruxStatusOk;
}

RuxStatus ruxiAbsDiffC_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                               int dstStep, RuxiSize roiSize, Rux32f value) {
  DERIVI6_RETURN_IF_FAILED(checkStandard(
      {pSrc, pDst}, {step32f(srcStep), step32f(dstStep)}, roiSize));
  kernels::absDiffConst32f(pSrc, srcStep, pDst, dstStep, roiSize, value);
  return ruxStatusOk;
}

}  // extern "C"
