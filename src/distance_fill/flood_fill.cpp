// SPDX-License-Identifier: BSD-3-Clause
// Flood fills, plain and gradient-limited, with their buffer-size queries.
//
// From a seed pixel, every pixel 4-connected (or 8-connected) to it through
// region pixels is set to newVal, and the region's pixel count, value and
// bounding rectangle are written to *pRegion.
//  - Plain fills join pixels equal to the seed's value (32f: neither less
//    nor greater). When the seed already equals newVal there is nothing to
//    do: the call returns 0 and writes neither the image nor the record.
//  - Gradient fills join a pixel p next to a region pixel q when
//    q - minDelta <= p <= q + maxDelta, on the values the image held before
//    the call, so the region can follow a slow slope. The seed is always
//    filled and the record always written.
// The caller passes a work buffer of the size ruxiFloodFillGetSize (plain)
// or ruxiFloodFillGetSize_Grad (gradient) reports for the ROI; the fill
// stays inside it for every image and seed. A ROI whose size cannot be
// reported (it does not fit an int) is rejected by the queries and the
// fills alike with -6.
//
// Checks: null pointer -8, step < 1 -14, width or height < 1 or too large
// -6, 32f step not a multiple of 4 -108, seed outside the ROI -11, then the
// fill's own parameters (see each function).
#include <cstdint>

#include "core/check.h"
#include "core/image.h"
#include "distance_fill/distance_fill_kernels.h"

using namespace derivi6;

namespace {

using BufferSizeOf = int32_t (*)(RuxiSize);

// The standard profile with one more size condition: the ROI's work buffer
// must have a reportable size.
RuxStatus checkFillImage(Pointers ptrs, ImageStep image, RuxiSize roi,
                         BufferSizeOf bufferSize) {
  DERIVI6_RETURN_IF_FAILED(checkPointers(ptrs));
  DERIVI6_RETURN_IF_FAILED(checkStepsPositive({image}));
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(roi));
  if (bufferSize(roi) == 0) return ruxStatusBadSize;
  DERIVI6_RETURN_IF_FAILED(checkStepsAligned({image}));
  return ruxStatusOk;
}

RuxStatus checkSeed(RuxiPoint seed, RuxiSize roi) {
  if (seed.x < 0 || seed.x >= roi.width) return ruxStatusOutOfRange;
  if (seed.y < 0 || seed.y >= roi.height) return ruxStatusOutOfRange;
  return ruxStatusOk;
}

RuxStatus checkFillValue8u(int newVal) {
  return (newVal < 0 || newVal > 255) ? ruxStatusBadArg : ruxStatusOk;
}

RuxStatus reportBufferSize(RuxiSize roi, int* pBufferSize,
                           BufferSizeOf bufferSize) {
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(roi));
  const int32_t bytes = bufferSize(roi);
  if (bytes == 0) return ruxStatusBadSize;
  DERIVI6_RETURN_IF_FAILED(checkPointers({pBufferSize}));
  *pBufferSize = bytes;
  return ruxStatusOk;
}

RuxStatus floodFill8u(Rux8u* pSrcDst, int srcDstStep, RuxiSize roiSize,
                      RuxiPoint seed, int newVal, RuxiFillRegion* pRegion,
                      void* pBuffer, bool eightConnected) {
  DERIVI6_RETURN_IF_FAILED(checkFillImage({pSrcDst, pRegion, pBuffer},
                                          step8u(srcDstStep), roiSize,
                                          kernels::floodFillBufferSize));
  DERIVI6_RETURN_IF_FAILED(checkSeed(seed, roiSize));
  DERIVI6_RETURN_IF_FAILED(checkFillValue8u(newVal));
  const kernels::FillResult result =
      kernels::floodFill8u(pSrcDst, srcDstStep, roiSize, seed,
                           static_cast<uint8_t>(newVal), eightConnected, pBuffer);
  if (result.filled) *pRegion = result.region;
  return ruxStatusOk;
}

RuxStatus floodFill32f(Rux32f* pSrcDst, int srcDstStep, RuxiSize roiSize,
                       RuxiPoint seed, Rux32f newVal, RuxiFillRegion* pRegion,
                       void* pBuffer, bool eightConnected) {
  DERIVI6_RETURN_IF_FAILED(checkFillImage({pSrcDst, pRegion, pBuffer},
                                          step32f(srcDstStep), roiSize,
                                          kernels::floodFillBufferSize));
  DERIVI6_RETURN_IF_FAILED(checkSeed(seed, roiSize));
  const kernels::FillResult result = kernels::floodFill32f(
      pSrcDst, srcDstStep, roiSize, seed, newVal, eightConnected, pBuffer);
  if (result.filled) *pRegion = result.region;
  return ruxStatusOk;
}

RuxStatus gradientFill8u(Rux8u* pSrcDst, int srcDstStep, RuxiSize roiSize,
                         RuxiPoint seed, int newVal, int minDelta,
                         int maxDelta, RuxiFillRegion* pRegion, void* pBuffer,
                         bool eightConnected) {
  DERIVI6_RETURN_IF_FAILED(checkFillImage({pSrcDst, pRegion, pBuffer},
                                          step8u(srcDstStep), roiSize,
                                          kernels::gradientFillBufferSize));
  DERIVI6_RETURN_IF_FAILED(checkSeed(seed, roiSize));
  DERIVI6_RETURN_IF_FAILED(checkFillValue8u(newVal));
  // A range of 256 or more values would not fit the 8-bit test. The sum is
  // taken where it cannot overflow: two large deltas must fail too.
  if (minDelta < 0 || maxDelta < 0 || maxDelta > 255 - minDelta) {
    return ruxStatusOutOfRange;
  }
  *pRegion = kernels::gradientFill8u(pSrcDst, srcDstStep, roiSize, seed,
                                     static_cast<uint8_t>(newVal), minDelta,
                                     maxDelta, eightConnected, pBuffer);
  return ruxStatusOk;
}

RuxStatus gradientFill32f(Rux32f* pSrcDst, int srcDstStep, RuxiSize roiSize,
                          RuxiPoint seed, Rux32f newVal, Rux32f minDelta,
                          Rux32f maxDelta, RuxiFillRegion* pRegion,
                          void* pBuffer, bool eightConnected) {
  DERIVI6_RETURN_IF_FAILED(checkFillImage({pSrcDst, pRegion, pBuffer},
                                          step32f(srcDstStep), roiSize,
                                          kernels::gradientFillBufferSize));
  DERIVI6_RETURN_IF_FAILED(checkSeed(seed, roiSize));
  // A NaN delta passes: its range test then accepts every neighbour.
  if (minDelta < 0.0f) return ruxStatusOutOfRange;
  if (maxDelta < 0.0f) return ruxStatusOutOfRange;
  *pRegion = kernels::gradientFill32f(pSrcDst, srcDstStep, roiSize, seed,
                                      newVal, minDelta, maxDelta,
                                      eightConnected, pBuffer);
  return ruxStatusOk;
}

}  // namespace

extern "C" {

RuxStatus ruxiFloodFillGetSize(RuxiSize roiSize, int* pBufferSize) {
  return reportBufferSize(roiSize, pBufferSize, kernels::floodFillBufferSize);
}

RuxStatus ruxiFloodFillGetSize_Grad(RuxiSize roiSize, int* pBufferSize) {
  return reportBufferSize(roiSize, pBufferSize,
                          kernels::gradientFillBufferSize);
}

RuxStatus ruxiFloodFill_4Con_8u_C1IR(Rux8u* pSrcDst, int srcDstStep,
                                     RuxiSize roiSize, RuxiPoint seed,
                                     int newVal, RuxiFillRegion* pRegion,
                                     void* pBuffer) {
  return floodFill8u(pSrcDst, srcDstStep, roiSize, seed, newVal, pRegion,
                     pBuffer, false);
}

RuxStatus ruxiFloodFill_8Con_8u_C1IR(Rux8u* pSrcDst, int srcDstStep,
                                     RuxiSize roiSize, RuxiPoint seed,
                                     int newVal, RuxiFillRegion* pRegion,
                                     void* pBuffer) {
  return floodFill8u(pSrcDst, srcDstStep, roiSize, seed, newVal, pRegion,
                     pBuffer, true);
}

RuxStatus ruxiFloodFill_4Con_32f_C1IR(Rux32f* pSrcDst, int srcDstStep,
                                      RuxiSize roiSize, RuxiPoint seed,
                                      Rux32f newVal, RuxiFillRegion* pRegion,
                                      void* pBuffer) {
  return floodFill32f(pSrcDst, srcDstStep, roiSize, seed, newVal, pRegion,
                      pBuffer, false);
}

RuxStatus ruxiFloodFill_8Con_32f_C1IR(Rux32f* pSrcDst, int srcDstStep,
                                      RuxiSize roiSize, RuxiPoint seed,
                                      Rux32f newVal, RuxiFillRegion* pRegion,
                                      void* pBuffer) {
  return floodFill32f(pSrcDst, srcDstStep, roiSize, seed, newVal, pRegion,
                      pBuffer, true);
}

RuxStatus ruxiFloodFill_Grad4Con_8u_C1IR(Rux8u* pSrcDst, int srcDstStep,
                                         RuxiSize roiSize, RuxiPoint seed,
                                         int newVal, int minDelta,
                                         int maxDelta, RuxiFillRegion* pRegion,
                                         void* pBuffer) {
  return gradientFill8u(pSrcDst, srcDstStep, roiSize, seed, newVal, minDelta,
                        maxDelta, pRegion, pBuffer, false);
}

RuxStatus ruxiFloodFill_Grad8Con_8u_C1IR(Rux8u* pSrcDst, int srcDstStep,
                                         RuxiSize roiSize, RuxiPoint seed,
                                         int newVal, int minDelta,
                                         int maxDelta, RuxiFillRegion* pRegion,
                                         void* pBuffer) {
  return gradientFill8u(pSrcDst, srcDstStep, roiSize, seed, newVal, minDelta,
                        maxDelta, pRegion, pBuffer, true);
}

RuxStatus ruxiFloodFill_Grad4Con_32f_C1IR(Rux32f* pSrcDst, int srcDstStep,
                                          RuxiSize roiSize, RuxiPoint seed,
                                          Rux32f newVal, Rux32f minDelta,
                                          Rux32f maxDelta,
                                          RuxiFillRegion* pRegion,
                                          void* pBuffer) {
  return gradientFill32f(pSrcDst, srcDstStep, roiSize, seed, newVal, minDelta,
                         maxDelta, pRegion, pBuffer, false);
}

RuxStatus ruxiFloodFill_Grad8Con_32f_C1IR(Rux32f* pSrcDst, int srcDstStep,
                                          RuxiSize roiSize, RuxiPoint seed,
                                          Rux32f newVal, Rux32f minDelta,
                                          Rux32f maxDelta,
                                          RuxiFillRegion* pRegion,
                                          void* pBuffer) {
  return gradientFill32f(pSrcDst, srcDstStep, roiSize, seed, newVal, minDelta,
                         maxDelta, pRegion, pBuffer, true);
}

}  // extern "C"
