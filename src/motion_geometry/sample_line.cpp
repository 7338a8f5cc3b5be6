// SPDX-License-Identifier: BSD-3-Clause
// Line sampling.
//
// Copies the pixels of the digital straight line from pt1 to pt2, both end
// points included, into the contiguous pDst: max(|dx|, |dy|) + 1 pixels with
// all their channels, consecutive samples 8-connected, one step along the
// major axis per sample (y when |dx| = |dy|). Standard check profile on
// pSrc, pDst and srcStep; then the line set-up, whose every failure (a point
// outside roiSize, a step shorter than one row of pixels) is -2.
#include "motion_geometry/line_walker.h"

#include "core/check.h"

using namespace derivi6;

namespace {

template <typename T, int channels>
RuxStatus sampleLine(const T* pSrc, int srcStep, RuxiSize roiSize, T* pDst,
                     RuxiPoint pt1, RuxiPoint pt2) {
  DERIVI6_RETURN_IF_FAILED(checkStandard(
      {pSrc, pDst}, {stepOf<T>(srcStep, channels)}, roiSize));
  LineWalker walker;
  const int n = rxcvLineSetup(pSrc, srcStep, roiSize.width, roiSize.height,
                          static_cast<int>(sizeof(T)) * channels, pt1.x, pt1.y,
                          pt2.x, pt2.y, &walker);
  if (n < 0) return ruxStatusError;
  walkLine<T, channels>(walker, pDst, n);
  return ruxStatusOk;
}

}  // namespace

extern "C" {

RuxStatus ruxiSampleLine_8u_C1R(const Rux8u* pSrc, int srcStep, RuxiSize roiSize,
                                Rux8u* pDst, RuxiPoint pt1, RuxiPoint pt2) {
  return sampleLine<Rux8u, 1>(pSrc, srcStep, roiSize, pDst, pt1, pt2);
}

RuxStatus ruxiSampleLine_8u_C3R(const Rux8u* pSrc, int srcStep, RuxiSize roiSize,
                                Rux8u* pDst, RuxiPoint pt1, RuxiPoint pt2) {
  return sampleLine<Rux8u, 3>(pSrc, srcStep, roiSize, pDst, pt1, pt2);
}

RuxStatus ruxiSampleLine_32f_C1R(const Rux32f* pSrc, int srcStep, RuxiSize roiSize,
                                 Rux32f* pDst, RuxiPoint pt1, RuxiPoint pt2) {
  return sampleLine<Rux32f, 1>(pSrc, srcStep, roiSize, pDst, pt1, pt2);
}

RuxStatus ruxiSampleLine_32f_C3R(const Rux32f* pSrc, int srcStep, RuxiSize roiSize,
                                 Rux32f* pDst, RuxiPoint pt1, RuxiPoint pt2) {
  return sampleLine<Rux32f, 3>(pSrc, srcStep, roiSize, pDst, pt1, pt2);
}

}  // extern "C"
