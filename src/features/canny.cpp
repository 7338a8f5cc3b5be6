// SPDX-License-Identifier: BSD-3-Clause
// Canny edges from two 16-bit derivative images.
//
// The gradient magnitude is the L1 norm |dx| + |dy|; pixels at or below the
// low threshold are no candidates. Each candidate is compared with its two
// neighbours along one of four directions (sector boundaries at 22.5 and
// 67.5 degrees, tan 22.5 taken as the single-precision 0.4142) and kept
// only when it is strictly larger than both. Kept pixels above the high
// threshold are edges, and so is every kept pixel 8-connected to an edge
// through kept pixels. The output is 255 on edges and 0 elsewhere.
//
// All working data lives in the caller's buffer of ruxiCannyGetSize bytes;
// the edge stack holds each pixel at most once, so it fits whatever the
// derivatives are.
//
// Checks: null -8; step < 1 -14; width or height < 1, or a ROI whose buffer
// size does not fit an int, -6; odd derivative step -108; low < 0 or not
// high >= low (NaN included) -5. Steps are not compared with the width.
#include "core/check.h"
#include "core/image.h"
#include "features/features_kernels.h"

using namespace derivi6;

extern "C" {

RuxStatus ruxiCannyGetSize(RuxiSize roiSize, int* pBufferSize) {
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(roiSize));
  const int64_t bytes = kernels::cannyBufferBytes(roiSize);
  if (bytes < 0) return ruxStatusBadSize;
  DERIVI6_RETURN_IF_FAILED(checkPointers({pBufferSize}));
  *pBufferSize = static_cast<int>(bytes);
  return ruxStatusOk;
}

RuxStatus ruxiCanny_16s8u_C1R(const Rux16s* pSrcDx, int srcDxStep,
                              const Rux16s* pSrcDy, int srcDyStep,
                              Rux8u* pDstEdges, int dstEdgeStep,
                              RuxiSize roiSize, Rux32f lowThreshold,
                              Rux32f highThreshold, Rux8u* pBuffer) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({pSrcDx, pSrcDy, pDstEdges, pBuffer}));
  const Steps steps = {step16s(srcDxStep), step16s(srcDyStep),
                       step8u(dstEdgeStep)};
  DERIVI6_RETURN_IF_FAILED(checkStepsPositive(steps));
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(roiSize));
  if (kernels::cannyBufferBytes(roiSize) < 0) return ruxStatusBadSize;
  DERIVI6_RETURN_IF_FAILED(checkStepsAligned(steps));
  if (lowThreshold < 0.0f || !(highThreshold >= lowThreshold)) {
    return ruxStatusBadArg;
  }
  const kernels::CannyLayout layout = kernels::cannyLayout(pBuffer, roiSize);
  const ptrdiff_t queued =
      kernels::cannyClassify(pSrcDx, srcDxStep, pSrcDy, srcDyStep,
                             lowThreshold, highThreshold, layout);
  kernels::cannyTrace(layout, queued, pDstEdges, dstEdgeStep);
  return ruxStatusOk;
}

}  // extern "C"
