// SPDX-License-Identifier: BSD-3-Clause
// The exported absolute-difference kernels. They check nothing; the
// constant of ownAbsDiffC_8u_C1R is expected in 0..255 and taken as its low
// byte.
#include <cstdint>

#include "absdiff/absdiff_kernels.h"
#include "derivi6.h"

extern "C" {

int ownAbsDiff_8u_C1R(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                      int src2Step, Rux8u* pDst, int dstStep,
                      RuxiSize roiSize) {
  derivi6::kernels::absDiff8u(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep,
                              roiSize);
  return 0;
}

int ownAbsDiffC_8u_C1R(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
                       int dstStep, RuxiSize roiSize, int value) {
  derivi6::kernels::absDiffConst8u(pSrc, srcStep, pDst, dstStep, roiSize,
                                   static_cast<uint8_t>(value));
  return 0;
}

}  // extern "C"
