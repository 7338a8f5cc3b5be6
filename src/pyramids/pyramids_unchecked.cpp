// SPDX-License-Identifier: BSD-3-Clause
// The exported 8-bit pyramid kernels. They check nothing but the channel
// count, which stops the process unless it is 1 or 3.
#include "derivi6.h"
#include "pyramids/pyramids_kernels.h"

extern "C" {

RuxStatus m6_rxcvPyrDownG5x5_8u(const Rux8u* pSrc, int srcStep, Rux8u* pDst,
                                int dstStep, RuxiSize roiSize, Rux8u* pBuffer,
                                int channels) {
  DERIVI6_PYR_ASSERT_CHANNELS(channels, "src/rxcvpyr");
  derivi6::kernels::pyrDown8(pSrc, srcStep, pDst, dstStep, roiSize, channels,
                             false, pBuffer);
  return ruxStatusOk;
}

RuxStatus m6_rxcvPyrDownG5x5_8s(const Rux8s* pSrc, int srcStep, Rux8s* pDst,
                                int dstStep, RuxiSize roiSize, Rux8u* pBuffer,
                                int channels) {
  DERIVI6_PYR_ASSERT_CHANNELS(channels, "src/rxcvpyr");
  derivi6::kernels::pyrDown8(reinterpret_cast<const uint8_t*>(pSrc), srcStep,
                             reinterpret_cast<uint8_t*>(pDst), dstStep,
                             roiSize, channels, true, pBuffer);
  return ruxStatusOk;
}

}  // extern "C"
