// SPDX-License-Identifier: BSD-3-Clause
// One level of a Gaussian pyramid for 8u and 8s images, and the work-buffer
// sizes of every level.
//
// A level down smooths a W x H image with the 5 x 5 kernel
// (1 4 6 4 1) x (1 4 6 4 1) / 256 and keeps every second pixel of every
// second row (W and H even, result W/2 x H/2); a level up inserts zeros
// between the pixels and smooths with the same kernel times 4 (result
// 2W x 2H). Borders reflect about the first and last pixel without repeating
// it. Results round halves up: (S + 128) >> 8 down, (S + 32) >> 6 up, with an
// arithmetic shift for 8s. The horizontal sums live in a ring of rows in the
// caller's buffer, whose size the GetBufSize queries report.
//
// Checks: null source, destination or buffer -8; then -6 for a negative
// size, a step shorter than its row, an odd size down, or a width whose
// buffer the queries cannot report. An empty ROI then succeeds untouched.
#include <cstdint>
#include <limits>

#include "core/check.h"
#include "pyramids/pyramids_kernels.h"
#include "pyramids/level_checks.h"

using namespace derivi6;

namespace {

// A level up of 8-bit pixels with Cs interleaved channels.
RuxStatus pyrUp8(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
                 RuxiSize roi, uint8_t* buffer, int Cs, bool isSigned) {
  DERIVI6_PYR_ASSERT_CHANNELS(Cs, "src/rxcvpyr");
  DERIVI6_RETURN_IF_FAILED(checkPyrLevel(PyrDirection::kUp, src, srcStep, dst,
                                         dstStep, roi, buffer, Cs));
  if (isEmpty(roi)) return ruxStatusOk;
  kernels::pyrUp8(src, srcStep, dst, dstStep, roi, Cs, isSigned, buffer);
  return ruxStatusOk;
}

template <typename T, typename Kernel>
RuxStatus pyrDown8(const T* src, int srcStep, T* dst, int dstStep,
                   RuxiSize roi, uint8_t* buffer, int Cs, Kernel kernel) {
  DERIVI6_RETURN_IF_FAILED(checkPyrLevel(PyrDirection::kDown, src, srcStep,
                                         dst, dstStep, roi, buffer, Cs));
  if (isEmpty(roi)) return ruxStatusOk;
  return kernel(src, srcStep, dst, dstStep, roi, buffer, Cs);
}

const uint8_t* bytes(const Rux8s* p) {
  return reinterpret_cast<const uint8_t*>(p);
}
uint8_t* bytes(Rux8s* p) { return reinterpret_cast<uint8_t*>(p); }

// The size queries: -8 for a null result, which is otherwise set to 0 before
// the other checks run. A size beyond int32 is -6.
RuxStatus reportBufferSize(int64_t bytes, int* pBufferSize) {
  if (bytes > std::numeric_limits<int32_t>::max()) return ruxStatusBadSize;
  *pBufferSize = static_cast<int>(bytes);
  return ruxStatusOk;
}

bool knownType(int dataType) {
  return dataType == ruxType8u || dataType == ruxType8s ||
         dataType == ruxType32f;
}

}  // namespace

extern "C" {

RuxStatus ruxiPyrDown_Gauss5x5_8u_C1R(const Rux8u* pSrc, int srcStep,
                                      Rux8u* pDst, int dstStep,
                                      RuxiSize roiSize, Rux8u* pBuffer) {
  return pyrDown8(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 1,
                  m6_rxcvPyrDownG5x5_8u);
}
RuxStatus ruxiPyrDown_Gauss5x5_8u_C3R(const Rux8u* pSrc, int srcStep,
                                      Rux8u* pDst, int dstStep,
                                      RuxiSize roiSize, Rux8u* pBuffer) {
  return pyrDown8(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 3,
                  m6_rxcvPyrDownG5x5_8u);
}
RuxStatus ruxiPyrDown_Gauss5x5_8s_C1R(const Rux8s* pSrc, int srcStep,
                                      Rux8s* pDst, int dstStep,
                                      RuxiSize roiSize, Rux8u* pBuffer) {
  return pyrDown8(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 1,
                  m6_rxcvPyrDownG5x5_8s);
}
RuxStatus ruxiPyrDown_Gauss5x5_8s_C3R(const Rux8s* pSrc, int srcStep,
                                      Rux8s* pDst, int dstStep,
                                      RuxiSize roiSize, Rux8u* pBuffer) {
  return pyrDown8(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 3,
                  m6_rxcvPyrDownG5x5_8s);
}

RuxStatus ruxiPyrUp_Gauss5x5_8u_C1R(const Rux8u* pSrc, int srcStep,
                                    Rux8u* pDst, int dstStep, RuxiSize roiSize,
                                    Rux8u* pBuffer) {
  return pyrUp8(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 1, false);
}
RuxStatus ruxiPyrUp_Gauss5x5_8u_C3R(const Rux8u* pSrc, int srcStep,
                                    Rux8u* pDst, int dstStep, RuxiSize roiSize,
                                    Rux8u* pBuffer) {
  return pyrUp8(pSrc, srcStep, pDst, dstStep, roiSize, pBuffer, 3, false);
}
RuxStatus ruxiPyrUp_Gauss5x5_8s_C1R(const Rux8s* pSrc, int srcStep,
                                    Rux8s* pDst, int dstStep, RuxiSize roiSize,
                                    Rux8u* pBuffer) {
  return pyrUp8(bytes(pSrc), srcStep, bytes(pDst), dstStep, roiSize, pBuffer,
                1, true);
}
RuxStatus ruxiPyrUp_Gauss5x5_8s_C3R(const Rux8s* pSrc, int srcStep,
                                    Rux8s* pDst, int dstStep, RuxiSize roiSize,
                                    Rux8u* pBuffer) {
  return pyrUp8(bytes(pSrc), srcStep, bytes(pDst), dstStep, roiSize, pBuffer,
                3, true);
}

RuxStatus ruxiPyrDownGetBufSize_Gauss5x5(int roiWidth, int dataType,
                                         int channels, int* pBufferSize) {
  if (pBufferSize == nullptr) return ruxStatusNullPtr;
  *pBufferSize = 0;
  if (roiWidth < 0 || roiWidth % 2 != 0) return ruxStatusBadSize;
  if (channels != 1 && channels != 3) return ruxStatusBadChannels;
  if (!knownType(dataType)) return ruxStatusUnsupported;
  return reportBufferSize(kernels::pyrDownBufferBytes(
                              roiWidth, dataType == ruxType32f, channels),
                          pBufferSize);
}

RuxStatus ruxiPyrUpGetBufSize_Gauss5x5(int roiWidth, int dataType,
                                       int channels, int* pBufferSize) {
  if (pBufferSize == nullptr) return ruxStatusNullPtr;
  *pBufferSize = 0;
  if (roiWidth < 0) return ruxStatusBadSize;
  if (channels != 1 && channels != 3) return ruxStatusBadChannels;
  if (!knownType(dataType)) return ruxStatusUnsupported;
  return reportBufferSize(kernels::pyrUpBufferBytes(roiWidth, channels),
                          pBufferSize);
}

}  // extern "C"
